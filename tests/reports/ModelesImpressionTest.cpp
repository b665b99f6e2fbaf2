// The demo's print contents, in the program's report format, run by the report engine on a real
// dossier: a cash sales invoice printed to a PDF shows the company and the client with their
// fiscal ids, its lines, VAT by rate, the total with tax, the stamp duty, the net to pay and the
// amount in words; the sales report adds up the invoices of its period by client.

#include "reports/RapportMoteur.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "kit/Kv7PrintGrid.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <gtest/gtest.h>

namespace {

// DocumentsSql spells out both ids again as plain text, so a change here has to be made there too.
const TGUID ModeleFacture = TextToGuid(QStringLiteral("0190a1b2-0120-7000-8001-000000000001"));
const TGUID ModeleVentes = TextToGuid(QStringLiteral("0190a1b2-0290-7000-8001-000000000001"));

// The rows that the script inserts afresh are deleted first, invoice lines before their invoices,
// so a second run over the same dossier does not collide; the client and the articles are kept if
// they exist. Emptying employeur leaves one company to print. The first invoice has lines of 10 x
// 100 = 1000 and 2 x 250 = 500, hence 1500 before tax; 1500 + 209 + 17.09 of stamp gives its ttc
// of 1726.09. The second is dated 5 January 2027, to fall outside the December period of the sales
// report.
const char *const DocumentsSql =
    "DELETE FROM listfacture WHERE codefact_id IN ('a4400000-0000-7000-8000-000000000001',"
    " 'a4400000-0000-7000-8000-000000000002');"
    "DELETE FROM facture WHERE id IN ('a4400000-0000-7000-8000-000000000001', "
    "'a4400000-0000-7000-8000-000000000002');"
    "DELETE FROM employeur;"
    "DELETE FROM rapport WHERE id IN ('0190a1b2-0120-7000-8001-000000000001', "
    "'0190a1b2-0290-7000-8001-000000000001');"
    "INSERT INTO rapport (id, codeclass_id, titre) VALUES ('0190a1b2-0120-7000-8001-000000000001',"
    " '01a052fd-9b9d-7fdb-a471-2ab2947bebee', 'Facture');"
    "INSERT INTO employeur (id, raisonsociale, adresse, regcom, matfiscal, artimpos) VALUES"
    " ('a4400000-0000-7000-8000-0000000000e1', 'SARL ATLAS NEGOCE', '5 boulevard Zighout Youcef, Alger',"
    "  '16/00-7654321B19', '000916123456789', '16098765432');"
    "INSERT INTO catfacture (id, categorie, typex, flgca) VALUES ('a4400000-0000-7000-8000-0000000000c1',"
    " 'Facture de vente', 1, true) ON CONFLICT (id) DO UPDATE SET flgca = true;"
    "INSERT INTO client (id, raisonsociale, adresse, ville, regcom, matfiscal, artimpos, nis) VALUES"
    " ('a4400000-0000-7000-8000-0000000000d1', 'EURL Tassili Bureautique', '3 rue Larbi Ben M''hidi', 'Oran',"
    "  '31/00-1112223B20', '000231987654321', '31011122233', '000231040506070') ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO article (id, codearticle, designation) VALUES"
    " ('a4400000-0000-7000-8000-0000000000a1', 'PAP-A4', 'Ramette papier A4'),"
    " ('a4400000-0000-7000-8000-0000000000a2', 'LIV-07', 'Manuel de gestion') ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, modereglement, montantht, "
    "tva,"
    " timbre, ttc) VALUES"
    " ('a4400000-0000-7000-8000-000000000001', 1, 'a4400000-0000-7000-8000-0000000000c1', 'FV26/00950',"
    "  '2026-12-18 10:00', 'a4400000-0000-7000-8000-0000000000d1', 'Espèces', 1500, 209, 17.09, 1726.09),"
    " ('a4400000-0000-7000-8000-000000000002', 1, 'a4400000-0000-7000-8000-0000000000c1', 'FV26/00951',"
    "  '2027-01-05 10:00', 'a4400000-0000-7000-8000-0000000000d1', 'Espèces', 999, 0, 0, 999);"
    "INSERT INTO listfacture (codefact_id, codeart_id, quantite, prixuht, tva, totaltva, montantht, nordre)"
    " VALUES"
    " ('a4400000-0000-7000-8000-000000000001', 'a4400000-0000-7000-8000-0000000000a1', 10, 100, 19, 190, "
    "1000, 1),"
    " ('a4400000-0000-7000-8000-000000000001', 'a4400000-0000-7000-8000-0000000000a2', 2, 250, 9, 45, 500, "
    "2);";

// The path is relative to the source directory. EXPECT is used because ASSERT cannot return from a
// function that has a result; after a failed open the test is already marked failed and goes on
// with an empty text.
QString LireFichierSource(const char *AChemin) {
    QFile f(VelmorTest::SourceDir() + QLatin1Char('/') + QString::fromLatin1(AChemin));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AChemin;
    return QString::fromUtf8(f.readAll());
}

// The real print channel runs here, except that the printer dialog is replaced by a function that
// turns the printer into a PDF writer. The tests then check what can be read back from the
// produced file, not the engine's internal state.
class ModelesImpression : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // This comes before the demo file because it deletes the two report rows; in the other
        // order it would wipe whatever the demo file had put in them.
        db->ExecuteDirect(QString::fromUtf8(DocumentsSql));
        db->ExecuteDirect(LireFichierSource("sql/dossier/demo/290_contenu_modeles_impression_demo.sql"));
        dialogueAvant = RptDialogueImprimante();
        // The lambda captures this fixture and reads Pdf when the print starts, so it must not
        // outlive the test; TearDown puts the previous function back.
        RptDialogueImprimante() = [this](QPrinter &pr, int, QWidget *) {
            pr.setOutputFormat(QPrinter::PdfFormat);
            pr.setOutputFileName(Pdf);
            return true;
        };
    }
    void TearDown() override {
        RptDialogueImprimante() = dialogueAvant;
        PgDossierTest::TearDown();
    }
    // The -layout option keeps a label and its amount on one text line, which the line lookups
    // below depend on, and the final dash sends the text to standard output. If pdftotext cannot
    // be started or no PDF was written, the result is empty and the content checks fail.
    QString TextePdf() {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TRapportMoteur moteur;
    QTemporaryDir dir;
    // Members are initialised in the order of declaration, so Pdf has to stay below dir, whose
    // path it uses.
    QString Pdf = dir.filePath(QStringLiteral("facture.pdf"));
    TRptDialogueImprimante dialogueAvant;
};

TEST_F(ModelesImpression, ASalesInvoicePrintsEverythingItOwes) {
    moteur.Executer(ModeleFacture, QString(),
                    {QStringLiteral("CODETEMPFACT=a4400000-0000-7000-8000-000000000001")}, rcImpression, true,
                    QString(), false);
    const QString texte = TextePdf();
    // Only the first 30 characters of the words are looked for below, so a phrase that wraps onto
    // a second line further on still matches.
    const QString lettres = AmountToWords(1726.09, QStringLiteral("DINARS ALGERIENS"));
    // Both sides are simplified, so column padding and no-break spaces count as single spaces. The
    // second comparison accepts a decimal comma: "1 726.09" also matches a printed "1 726,09".
    for (const QString &attendu :
         {QStringLiteral("SARL ATLAS NEGOCE"), QStringLiteral("16/00-7654321B19"),
          QStringLiteral("000916123456789"), QStringLiteral("Facture de vente"), QStringLiteral("FV26/00950"),
          QStringLiteral("18/12/2026"), QStringLiteral("EURL Tassili Bureautique"), QStringLiteral("Oran"),
          QStringLiteral("000231987654321"), QStringLiteral("000231040506070"),
          QStringLiteral("Ramette papier A4"), QStringLiteral("Manuel de gestion"),
          QStringLiteral("TVA 9 % sur"), QStringLiteral("TVA 19 % sur"), QStringLiteral("Droit de timbre"),
          QStringLiteral("17.09"), QStringLiteral("1 726.09"), lettres.left(30)})
        EXPECT_TRUE(texte.simplified().contains(attendu.simplified()) ||
                    texte.simplified().contains(QString(attendu).replace(QLatin1Char('.'), QLatin1Char(','))))
            << attendu.toStdString() << "\n"
            << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("a4400000"))) << "no internal id is printed";
    // "Total TTC" is the amount with tax (1,500 + 209), the stamp duty comes after it and the net
    // to pay (with the stamp) closes the totals.
    auto ligne = [&texte](const QString &ALibelle) {
        // Returns the first line holding the label, with spaces collapsed and commas turned into
        // points so that one expected form is enough. An unknown label gives an empty string,
        // which fails the endsWith checks.
        for (const QString &l : texte.split(QLatin1Char('\n')))
            if (l.contains(ALibelle))
                return l.simplified().replace(QLatin1Char(','), QLatin1Char('.'));
        return QString();
    };
    // 1500 + 209 = 1709: printing the stored ttc of 1726.09 beside this label would fail, since
    // that amount includes the stamp.
    EXPECT_TRUE(ligne(QStringLiteral("Total TTC")).endsWith(QStringLiteral("1 709.00")))
        << ligne(QStringLiteral("Total TTC")).toStdString();
    EXPECT_TRUE(ligne(QStringLiteral("Net à payer")).endsWith(QStringLiteral("1 726.09")))
        << ligne(QStringLiteral("Net à payer")).toStdString();
    // A missing stamp line gives -1 and fails here; a missing "Total TTC" would also give -1 and
    // pass, but the check on its amount has already caught that.
    EXPECT_LT(texte.indexOf(QStringLiteral("Total TTC")), texte.indexOf(QStringLiteral("Droit de timbre")));
}

TEST_F(ModelesImpression, TheSalesReportAddsUpTheInvoicesOfItsPeriod) {
    const QString csv = dir.filePath(QStringLiteral("ventes.csv"));
    // The bounds are written day first. The invoice of 18 December 2026 lies between them, that of
    // 5 January 2027 does not.
    moteur.Executer(ModeleVentes, QString(),
                    {QStringLiteral("DATEDEB=01/12/2026"), QStringLiteral("DATEFIN=31/12/2026")}, rcExportCsv,
                    false, csv, false);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString lu = QString::fromUtf8(f.readAll());
    // One row per client: name, number of invoices, amount before tax, VAT and total. With a
    // single invoice in the period the sums equal its own amounts; had the January one been added,
    // the row would read 2;2499;209;2725.09.
    EXPECT_TRUE(lu.contains(QStringLiteral("EURL Tassili Bureautique;1;1500;209;1726.09")))
        << lu.toStdString();
    // The whole file is searched, so this also catches the January invoice standing in a row of
    // its own.
    EXPECT_FALSE(lu.contains(QStringLiteral("999"))) << "the January invoice is outside the period";
}

} // namespace
