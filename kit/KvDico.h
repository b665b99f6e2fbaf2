#pragma once
// TDictionnaire: the ordered key/value dictionary that a window layout store carries for the
// settings that have no fixed property (filter values, pane states, column options), and the
// binary encoding in which the store keeps it (column DICO of its settings row).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TDico {
    QString Key;
    QVariant Value;
};

// Called once per entry by the scans.
using THookItemsDic = std::function<void(const QString &key, const QVariant &value)>;

// Entries in insertion order; keys compare exactly (case and all). The null variant (an invalid
// QVariant) is the value of a missing key.
class TDictionnaire {
public:
    TDictionnaire();

    // Replaces the value of the entry with that key in place, or appends a new entry.
    void Add(const QString &AKey, const QVariant &Avalue);
    QVariant GetItems(const QString &AKey) const;
    QVariant Items(const QString &AKey) const { return GetItems(AKey); }
    int Count() const { return Fcount; }
    // The room of the entry array: 15 at first, 15 more each time an append fills it.
    int Capacity() const { return int(FItemsDico.size()); }
    const TDico &Item(int index) const { return FItemsDico.at(size_t(index)); }

    void Scanekey(const THookItemsDic &Aproc) const;
    // Entries of one section: the filter trimmed and followed by "." is a prefix compared without
    // regard to case; Aproc gets the rest of the key (entries with nothing after it are skipped).
    // An empty filter passes every entry whole.
    void ScanekeyFiltre(const THookItemsDic &Aproc, const QString &Afiltre) const;

private:
    std::vector<TDico> FItemsDico;
    int Fcount = 0;
};

namespace KvDico {

// 983331, the first four bytes of an encoded dictionary (23 01 0F 00).
constexpr uint32_t Magic = 0xF0123;

// The value record of one entry: the 2-byte variant type code, then its payload. Empty for
// values that have no encoding (null, empty, and kinds outside the table).
QByteArray EncodeValue(const QVariant &value);
// The value of a record. Null for 2 bytes or fewer; raises "Buffer Trop petit" for a payload
// shorter than its type needs and "type de variant non supporte" for an unknown type.
QVariant DecodeValue(const QByteArray &record);

// The magic followed by one record per encodable entry, in order.
QByteArray Save(const TDictionnaire &dico);

// Reads an encoded dictionary into `dico` (created when missing, existing entries kept and
// replaced by equal keys). Data that does not begin with the magic loads nothing. A truncated
// record ends the reading quietly; a bad value raises, keeping the entries read before it.
void Load(const QByteArray &data, std::unique_ptr<TDictionnaire> &dico);

} // namespace KvDico
