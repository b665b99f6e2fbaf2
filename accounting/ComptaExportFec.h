#pragma once
// The accounting export file, from the answer of compta_export_fec: the FEC (18 columns separated
// by TAB, UTF-8 without byte-order mark) or its CSV variant for accounting firms (the regional list
// separator, decimal commas in Debit and Credit, a UTF-8 byte-order mark). Every line, the last
// included, ends with CR LF. The answer is read in one pass straight into the file's bytes: a
// year of entries is a large text, and no tree of it is ever built.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ComptaExportFec {

// The 18 columns of the file, in their order: the header line and the keys of each entry.
const QStringList &Colonnes();

// A field as the file holds it: every CR, LF and TAB becomes a space; then, unless the separator
// is TAB (the FEC, which is never quoted), a field holding the separator or a double quote is
// enclosed in double quotes, its own double quotes doubled.
QString NettoyerChamp(const QString &AChamp, QChar ASeparateur);

// What the answer gave: the file's content and the figures the export reports.
struct TContenu {
    QByteArray Octets;
    qsizetype NombreLignes = 0;
    QString Nif;                  // entreprise_nif as it came (empty when missing or null)
    QString DateCloture;          // date_cloture as it came
    bool AvecDateCloture = false; // date_cloture present and not null
    QString TotalDebit;
    QString TotalCredit;
};

// Builds the file from the answer's UTF-8 text (ACsv: the CSV variant, with ASeparateur; the FEC
// uses TAB). An answer that is not a JSON object raises "Impossible de lire les données d'export
// comptable."; an entry that is not an object raises a message of its own. A missing, null or
// non-array `lignes` gives no line (NombreLignes 0).
TContenu Construire(const char *ATexte, qsizetype ATaille, bool ACsv, QChar ASeparateur);
inline TContenu Construire(const QByteArray &ATexte, bool ACsv, QChar ASeparateur) {
    return Construire(ATexte.constData(), ATexte.size(), ACsv, ASeparateur);
}

// A proposed file name made safe: path separators and control characters are dropped.
QString NomFichierSur(const QString &ANom);

} // namespace ComptaExportFec
