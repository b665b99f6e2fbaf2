#pragma once
// The recovery file's text written straight into bytes, for the service and the snapshot only.

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct TDocRecoverySnapshot;

namespace DocRecovery {
// Appends DocRecovery::QuoteAscii(text).
void AppendQuotedAscii(QByteArray &out, const QString &text);
} // namespace DocRecovery

// Appends TDocRecoverySnapshot::ToJSON() of the snapshot, as the ASCII bytes it is made of.
void AppendSnapshotJson(QByteArray &out, const TDocRecoverySnapshot &ASnapshot);
