// The program's report engine over a real dossier: a model without content printed by the
// built-in document layout (title, parameters, the document's header, totals and amount in
// words), several documents prepared into one print job, a stored model of the report format run
// as stored, and the errors of an unknown model and of a failed preparation.

#include "reports/RapportMoteurVelmor.h"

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

const char *const SetupSql =
    "DELETE FROM rapport WHERE id IN ('f2000000-0000-7000-8000-000000000001', "
    "'f2000000-0000-7000-8000-000000000002');"
    "INSERT INTO catfacture (id, categorie, typex) VALUES ('c2000000-0000-7000-8000-000000000001', 'Facture "
    "de vente', 1)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO client (id, raisonsociale) VALUES ('d2000000-0000-7000-8000-000000000001', 'Sarl El Baraka')"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, montantht, ttc, montantpaye) "
    "VALUES"
    " ('a2000000-0000-7000-8000-000000000001', 1, 'c2000000-0000-7000-8000-000000000001', 'FV-0042',"
    "  '2026-03-15', 'd2000000-0000-7000-8000-000000000001', 1000, 1190, 500),"
    " ('a2000000-0000-7000-8000-000000000002', 1, 'c2000000-0000-7000-8000-000000000001', 'FV-0043',"
    "  '2026-03-16', NULL, 100, 119, 0)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO rapport (id, codeclass_id, titre) VALUES"
    " ('f2000000-0000-7000-8000-000000000001', '01a052fd-9b9d-7fdb-a471-2ab2947bebee', 'Facture "
    "[standard]');";

const TGUID Modele = TextToGuid(QStringLiteral("f2000000-0000-7000-8000-000000000001"));
const TGUID Stocke = TextToGuid(QStringLiteral("f2000000-0000-7000-8000-000000000002"));
const TGUID Doc1 = TextToGuid(QStringLiteral("a2000000-0000-7000-8000-000000000001"));
const TGUID Doc2 = TextToGuid(QStringLiteral("a2000000-0000-7000-8000-000000000002"));

QStringList PagesPdf(const QString &APdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), APdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

class RapportMoteur : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(SetupSql));
        apercuAvant = ApercuRapport();
        dialogueAvant = RptDialogueImprimante();
        ApercuRapport() = [this](const TRptPreparedPages &p, const QString &t, QWidget *) {
            Apercus.push_back(p);
            Titres << t;
        };
        RptDialogueImprimante() = [this](QPrinter &pr, int, QWidget *) {
            ++Dialogues;
            pr.setOutputFormat(QPrinter::PdfFormat);
            pr.setOutputFileName(Pdf);
            return true;
        };
    }
    void TearDown() override {
        ApercuRapport() = apercuAvant;
        RptDialogueImprimante() = dialogueAvant;
        PgDossierTest::TearDown();
    }
    static QStringList Parametres(const TGUID &ADoc, double ATtc) {
        return {QStringLiteral("CODETEMPFACT=") + GUIDToString(ADoc),
                QStringLiteral("MONTANTLETTRE=") + AmountToWords(ATtc, QStringLiteral("DINARS ALGERIEN ")),
                QStringLiteral("REMARQUE=Livré [sans] <retard>")};
    }

    TRapportMoteurVelmor moteur;
    std::vector<TRptPreparedPages> Apercus;
    QStringList Titres;
    int Dialogues = 0;
    QTemporaryDir dir;
    QString Pdf = dir.filePath(QStringLiteral("job.pdf"));
    TApercuRapport apercuAvant;
    TRptDialogueImprimante dialogueAvant;
};

TEST_F(RapportMoteur, PreviewsADocumentWithItsHeaderTotalsAndAmountInWords) {
    moteur.Executer(Modele, QString(), Parametres(Doc1, 1190), rcApercu, false, QString(), false);
    ASSERT_EQ(Apercus.size(), 1u);
    EXPECT_EQ(Titres, QStringList{QStringLiteral("Facture [standard]")});
    const QString csv = QString::fromUtf8(RptCsvBytes(Apercus[0]));
    for (const char *s :
         {"Facture [standard]", "Facture de vente", "FV-0042", "15/03/2026", "Sarl El Baraka", "1 190.00",
          "500.00", "MILLE CENT QUATRE VINGT DIX DINARS ALGERIEN", "REMARQUE", "Livré [sans] <retard>"})
        EXPECT_TRUE(csv.contains(QString::fromUtf8(s))) << s << "\n" << csv.toStdString();
}

TEST_F(RapportMoteur, PreparedDocumentsMakeOneJob) {
    moteur.Executer(Modele, QString(), Parametres(Doc1, 1190), rcPreparationImpression, false, QString(),
                    false);
    moteur.Executer(Modele, QString(), Parametres(Doc2, 119), rcPreparationImpression, false, QString(),
                    true);
    EXPECT_EQ(moteur.Prepared().size(), 2u);
    moteur.PrintOptions().ShowDialog = true;
    EXPECT_TRUE(moteur.Print());
    EXPECT_EQ(Dialogues, 1);
    const QStringList pages = PagesPdf(Pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("FV-0042")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("FV-0043")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("CENT DIX-NEUF DINARS ALGERIEN")));
    // a new first document starts again
    moteur.Executer(Modele, QString(), Parametres(Doc2, 119), rcPreparationImpression, false, QString(),
                    false);
    EXPECT_EQ(moteur.Prepared().size(), 1u);
}

TEST_F(RapportMoteur, StoredModelRunsAsStoredWithItsVariables) {
    TRptReport r;
    TRptObject &page = r.AddPage(QStringLiteral("Page"));
    TRptObject &titre = page.Add(RptKind::ReportTitle, QStringLiteral("Titre"));
    titre.SetNum(QStringLiteral("Height"), 6);
    TRptObject &t = titre.Add(RptKind::Text, QStringLiteral("Memo"));
    t.SetProp(QStringLiteral("Text"), QStringLiteral("Bon [<NUMERO>] pour [<UTILISATEUR>]"));
    t.SetNum(QStringLiteral("Width"), 100);
    t.SetNum(QStringLiteral("Height"), 5);
    auto q = db.get();
    q->ExecuteDirect(
        QStringLiteral("INSERT INTO rapport (id, titre, contenu) VALUES "
                       "('f2000000-0000-7000-8000-000000000002', 'Bon', convert_to('%1', 'UTF8'))")
            .arg(QString::fromUtf8(r.SaveToBytes()).replace(QLatin1Char('\''), QStringLiteral("''"))));
    const QString csv = dir.filePath(QStringLiteral("bon.csv"));
    moteur.Executer(Stocke, QString(), {QStringLiteral("NUMERO=B-7")}, rcExportCsv, false, csv, false);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("Bon B-7 pour")) << "printed from the stored content";
}

TEST_F(RapportMoteur, UnknownModelsAndFailedPreparationsSaySo) {
    const TGUID inconnu = TGUID::New();
    struct Cas {
        const char *nom;
        TRapportCanal canal;
        QString message;
    };
    const Cas cas[] = {
        {"preview", rcApercu,
         QStringLiteral("Le modèle de rapport %1 n'existe pas.").arg(GUIDToString(inconnu))},
        {"preparation", rcPreparationImpression,
         QStringLiteral("Préparation de l'impression impossible : Le modèle de rapport %1 n'existe pas.")
             .arg(GUIDToString(inconnu))},
    };
    for (const Cas &c : cas) {
        try {
            moteur.Executer(inconnu, QString(), {}, c.canal, false, QString(), false);
            ADD_FAILURE() << c.nom;
        } catch (const Exception &e) {
            EXPECT_EQ(MessageException(e), c.message) << c.nom;
        }
    }
    EXPECT_TRUE(Apercus.empty());
    EXPECT_FALSE(moteur.ConcepteurOffert());
}

} // namespace
