// The export file built from an answer of compta_export_fec: golden bytes of both variants, the
// cleaning and quoting of fields, keys missing or null, numbers as written, bad answers, and the
// proposed name made safe.

#include "accounting/ComptaExportFec.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

using ComptaExportFec::Construire;
using ComptaExportFec::NettoyerChamp;

// In a raw string the backslash sequences stay as they are written, so it is the JSON reader that
// turns them into a tab, line ends, an accent and, from a pair of surrogates, one emoji. The first
// line has a bare number, a null and two keys that are not columns. The second gives few keys and
// in another order, so its fields must be placed by name.
const char *const FecReponse = R"({"lignes": [
 {"JournalCode": "VT", "JournalLib": "Ventes", "EcritureNum": "VT-1", "EcritureDate": "20260115",
  "CompteNum": "411", "CompteLib": "Clients", "CompAuxNum": "C1", "CompAuxLib": "Alpha; \"Fils\"",
  "PieceRef": "F1", "PieceDate": "20260115", "EcritureLib": "Vente\tcomptoir\r\nsuite", "Debit": "1250.50",
  "Credit": "0.00", "EcritureLet": "", "DateLet": "", "ValidDate": "20260116", "Montantdevise": 12.5,
  "Idevise": null, "ecriture_id": "e1", "piece_id": "p1"},
 {"piece_id": "p1", "Credit": "1250.50", "Debit": "0.00", "JournalCode": "VT", "CompteNum": "700",
  "EcritureLib": "caf\u00e9 \ud83d\ude00"}
], "nombre_ecritures": 2, "total_debit": "1250.50", "total_credit": "1250.50",
 "entreprise_nif": "0001", "date_cloture": "20261231"})";

TEST(ComptaExportFec, GoldenBytesOfBothVariants) {
    const QByteArray entete =
        "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\t"
        "CompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\t"
        "ValidDate\tMontantdevise\tIdevise\r\n";
    // The separator argument has no effect on this variant, whose fields are parted by tabs.
    // Quotes and semicolons pass unchanged; the tab in the label becomes one space, and the line
    // end two, one for each character.
    const ComptaExportFec::TContenu fec = Construire(QByteArray(FecReponse), false, QLatin1Char(';'));
    EXPECT_EQ(fec.Octets, entete +
                              "VT\tVentes\tVT-1\t20260115\t411\tClients\tC1\tAlpha; \"Fils\"\tF1\t20260115\t"
                              "Vente comptoir  suite\t1250.50\t0.00\t\t\t20260116\t12.5\t\r\n"
                              "VT\t\t\t\t700\t\t\t\t\t\t" +
                              QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80") + "\t0.00\t1250.50\t\t\t\t\t\r\n");
    EXPECT_EQ(fec.NombreLignes, 2);
    // The number is kept as text, with its leading zeros.
    EXPECT_EQ(fec.Nif, QStringLiteral("0001"));
    EXPECT_EQ(fec.DateCloture, QStringLiteral("20261231"));
    EXPECT_TRUE(fec.AvecDateCloture);
    EXPECT_EQ(fec.TotalDebit, QStringLiteral("1250.50"));

    // The CSV starts with the UTF-8 byte order mark. Debit and Credit take a decimal comma, while
    // Montantdevise keeps the point of 12.5.
    const ComptaExportFec::TContenu csv = Construire(QByteArray(FecReponse), true, QLatin1Char(';'));
    QByteArray enteteCsv = entete;
    enteteCsv.replace('\t', ';');
    EXPECT_EQ(csv.Octets, "\xEF\xBB\xBF" + enteteCsv +
                              "VT;Ventes;VT-1;20260115;411;Clients;C1;\"Alpha; \"\"Fils\"\"\";F1;20260115;"
                              "Vente comptoir  suite;1250,50;0,00;;;20260116;12.5;\r\n"
                              "VT;;;;700;;;;;;" +
                              QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80") + ";0,00;1250,50;;;;;\r\n");
    // Every line of the FEC has 17 separators, whatever keys its entry had.
    for (const QByteArray &l : fec.Octets.split('\n')) {
        // The file ends with a line end, so the split leaves an empty last piece to skip. The
        // header is checked too: 18 columns make 17 tabs, and cleaned fields hold none of their
        // own.
        if (!l.isEmpty()) {
            EXPECT_EQ(l.count('\t'), 17);
        }
    }

    // Another list separator: the CSV uses it and quotes what holds it; a semicolon is then
    // plain text.
    const ComptaExportFec::TContenu virgule = Construire(QByteArray(FecReponse), true, QLatin1Char(','));
    // The decimal comma is now also the separator, so the amounts must be quoted.
    EXPECT_TRUE(virgule.Octets.contains(",\"1250,50\",\"0,00\","));
    // Here the quotes inside the name are what call for quoting, not the semicolon.
    EXPECT_TRUE(virgule.Octets.contains(",\"Alpha; \"\"Fils\"\"\","));
    EXPECT_TRUE(virgule.Octets.startsWith("\xEF\xBB\xBFJournalCode,JournalLib,"));
}

TEST(ComptaExportFec, AnswersWithoutLinesOrNotReadable) {
    struct TCas {
        const char *Nom;
        const char *Reponse;
        qsizetype Lignes; // -1: refused with the message
        // False when the closing date is null or absent; it does not depend on the lines.
        bool AvecDate;
    };
    // An absent list or one of the wrong type gives a file with its header alone, while text that
    // is not one whole JSON object is refused. A nested object in a field still leaves its row
    // counted. When a key is given twice the last one wins, so the rows of the first list are
    // dropped: 2 and not 3.
    const TCas cas[] = {
        {"empty lines", R"({"lignes": [], "date_cloture": null})", 0, false},
        {"no lines", R"({"entreprise_nif": "1"})", 0, false},
        {"lines not an array", R"({"lignes": "x", "date_cloture": "20261231"})", 0, true},
        {"nested values skipped", R"({"x": {"a": [1, {"b": null}]}, "lignes": [{"Debit": {"v": 1}}]})", 1,
         false},
        {"not an object", R"([{"JournalCode": "VT"}])", -1, false},
        {"bad text", R"({"lignes": [{"JournalCode": "VT"})", -1, false},
        {"trailing text", R"({"lignes": []} x)", -1, false},
        {"raw control character", "{\"lignes\": [{\"EcritureLib\": \"a\nb\"}]}", -1, false},
        {"empty", "", -1, false},
        {"lines given twice", R"({"lignes": [{}], "lignes": [{}, {}]})", 2, false},
        {"lines given twice, the last not an array", R"({"lignes": [{}, {}], "lignes": null})", 0, false},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        if (c.Lignes < 0) {
            try {
                Construire(QByteArray(c.Reponse), false, QLatin1Char(';'));
                // Reached only when Construire returns; the failure is recorded and the other
                // cases still run.
                ADD_FAILURE() << "no refusal";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Impossible de lire les données d'export comptable."));
            }
            continue;
        }
        const ComptaExportFec::TContenu r = Construire(QByteArray(c.Reponse), false, QLatin1Char(';'));
        EXPECT_EQ(r.NombreLignes, c.Lignes);
        EXPECT_EQ(r.Octets.count("\r\n"), c.Lignes + 1) << "the header, then one row a line counted";
        EXPECT_EQ(r.AvecDateCloture, c.AvecDate);
    }
    // An entry that is not an object is refused with its rank.
    try {
        // The empty object in first place is a valid entry, so the rank in the message counts from
        // 1 and points at the 3.
        Construire(QByteArray(R"({"lignes": [{}, 3]})"), true, QLatin1Char(';'));
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Ligne 2 de l'export comptable invalide : un objet est attendu."));
    }
}

TEST(ComptaExportFec, FieldCleaningAndSafeNames) {
    struct TCas {
        const char *Champ;
        char Separateur;
        const char *Attendu;
    };
    // A tab or line end becomes a space whatever the separator. Quotes are added only when that
    // separator is not a tab and the field holds it or a double quote, which is then doubled. An
    // empty field stays empty, without quotes.
    const TCas cas[] = {
        {"a\tb", '\t', "a b"},
        {"a\r\nb", ';', "a  b"},
        {"a;b", ';', "\"a;b\""},
        {"dit \"oui\"", ';', "\"dit \"\"oui\"\"\""},
        {"dit \"oui\"", '\t', "dit \"oui\""},
        {"a;b", ',', "a;b"},
        {"1,5", ',', "\"1,5\""},
        {"", ';', ""},
    };
    for (const TCas &c : cas)
        EXPECT_EQ(NettoyerChamp(QString::fromUtf8(c.Champ), QLatin1Char(c.Separateur)),
                  QString::fromUtf8(c.Attendu))
            << c.Champ << " / " << c.Separateur;

    // Slashes, backslashes and control characters are removed, not replaced. The two leading dots
    // stay, but with no slash after them they no longer lead to a parent folder.
    EXPECT_EQ(ComptaExportFec::NomFichierSur(QStringLiteral("../x\\y/FEC\n2026\x01.txt")),
              QStringLiteral("..xyFEC2026.txt"));
    // This count and the 17 separators a row checked above must change together.
    EXPECT_EQ(ComptaExportFec::Colonnes().size(), 18);
    EXPECT_EQ(ComptaExportFec::Colonnes().first(), QStringLiteral("JournalCode"));
}

} // namespace
