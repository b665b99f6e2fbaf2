#pragma once
// Keeps one user from silently overwriting another's changes to a document: an editor remembers
// the row version of the document's header (FACTURE's xmin, as text) when it opens it, and the
// save compares it with the current one inside the saving transaction while holding a lock on
// the header row, so that two savers of one document are serialised.

#include "platform/Exception.h"
#include "platform/Guid.h"

class TKvPgDataBase;

// A document changed or deleted since its editor opened it; the French message says which.
class EDocVersionConflict : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDocVersionConflict"); }
};

// The current version text of a live document. EDocVersionConflict when the document does not
// exist or is soft-deleted.
QString ReadDocVersion(TKvPgDataBase *ADatabase, const TGUID &ADocId);

// Inside the saving transaction: locks the header row until the transaction ends and raises
// EDocVersionConflict when the document was deleted or changed since AVersion was read. Raises
// Exception outside a transaction, and EDocVersionConflict when AVersion is empty.
void CheckDocVersion(TKvPgDataBase *ADatabase, const TGUID &ADocId, const QString &AVersion);
