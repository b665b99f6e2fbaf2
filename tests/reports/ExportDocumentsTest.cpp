// Exporting chosen documents against a real dossier, offscreen: the window reached from
// ExporterDocuments, the scripts it lists, the task it hands over with the documents written into
// the script, and the stamping of the documents once the export has ended.
#include "reports/FrKvEditExpData.h"
#include "reports/FrKvExportDocuments.h"
#include "reports/RapportParametres.h"

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "kit/KvRapportMoteur.h"
#include "platform/Exception.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "reports/DataScriptListes.h"
#include "shell/ActionsRegistry.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Fixed ids shared by the fixture's SQL and the expectations. SetUp deletes the application, class
// and document rows that bear them before inserting them again.
const char *const kExpDocApp = "c5210000-0000-7000-8000-0000000000a1";
const char *const kExpDocClasse = "c5210000-0000-7000-8000-0000000000c1";
const char *const kExpDocGroupe = "c5210000-0000-7000-8000-0000000000e1";
const char *const kExpDocUser = "c5210000-0000-7000-8000-0000000000e2";
const char *const kScriptDocs = "c5210000-0000-7000-8000-000000000101";  // print class, "Z…"
const char *const kScriptAutre = "c5210000-0000-7000-8000-000000000102"; // other class, "A…"
const char *const kScriptCache = "c5210000-0000-7000-8000-000000000103"; // hidden from the group
const char *const kDoc1 = "c5210000-0000-7000-8000-000000000201";
const char *const kDoc2 = "c5210000-0000-7000-8000-000000000202";
const char *const kDoc3 = "c5210000-0000-7000-8000-000000000203";

// Turns one of the text constants above into the type that the frame and ExporterDocuments take.
TGUID GuidExpDoc(const char *ATexte) {
    return TextToGuid(QString::fromLatin1(ATexte));
}

// The frame under test with its last step replaced: instead of starting an export it records the
// task and the callback. A test can thus inspect what would have been run and decide itself when,
// and with which result, the export ends.
class TFrExportDocsEssai : public TFrKvExportDocuments {
public:
    using TFrKvExportDocuments::TFrKvExportDocuments;
    std::vector<TExportTache> taches;
    // The callback the frame hands over with the task. Calling it with true or false plays the end
    // of a successful or failed export.
    TNotifyThreadDone fin;
    // Set to false, it plays the refusal given when another export is running.
    bool demarre = true;

protected:
    // Returns whether the export was accepted. On a refusal neither the task nor the callback is
    // kept, so taches stays empty.
    bool LancerExport(const TExportTache &ATache, TNotifyThreadDone AFin) override {
        if (demarre) {
            taches.push_back(ATache);
            fin = std::move(AFin);
        }
        return demarre;
    }
};

// Prepares a dossier with one script class, one user and three documents, none of them stamped as
// exported. The scripts are not part of the set-up: a test calls Scripts() when it wants them,
// which lets another start with an empty list.
class ExportDocuments : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Every question is answered: a message box would wait for a user.
        NouvellesQuestions();
        // The base has skipped or failed, so there may be no database to fill; a return is needed
        // because neither outcome in the base SetUp stops this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Deletes come before inserts, and rows that refer to others go first: the class before
        // its application. The user row for the current login is replaced by one with the known id
        // kExpDocUser, in the group kExpDocGroupe, so that both the group's rights on scripts and
        // the stamp's user can be predicted.
        VelmorTest::ExecFixture(
            *db,
            QStringLiteral(
                "DELETE FROM dra_exportdata; DELETE FROM exportdata;"
                "DELETE FROM catclasse WHERE id = '%2'; DELETE FROM catapplication WHERE id = '%1';"
                "INSERT INTO catapplication (id, categorie) VALUES ('%1', 'Transferts');"
                "INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES ('%2', '%1', 'Divers', "
                "'EXP###');"
                "INSERT INTO usergroups (id, nom) VALUES ('%3', 'Essais') ON CONFLICT DO NOTHING;"
                "DELETE FROM utilisateurs WHERE upper(username) = upper(current_user::text);"
                "INSERT INTO utilisateurs (id, username, nom, actif, usergroup_id) VALUES ('%4', "
                "current_user, "
                "'Moi', true, '%3');"
                "DELETE FROM facture WHERE id IN ('%5', '%6', '%7');"
                "INSERT INTO facture (id, typex, numfact) VALUES ('%5', 1, 'F1'), ('%6', 1, 'F2'), ('%7', 1, "
                "'F3');")
                .arg(QLatin1String(kExpDocApp), QLatin1String(kExpDocClasse), QLatin1String(kExpDocGroupe),
                     QLatin1String(kExpDocUser), QLatin1String(kDoc1), QLatin1String(kDoc2),
                     QLatin1String(kDoc3)));
        // The session must name the same user as the row just inserted for this login.
        InfoUserDossier()->SetIDUser(GuidExpDoc(kExpDocUser));
        SessionRights::SetGroup(std::make_shared<FakeGroup>());
    }
    // The action rule, the session rights, the user information and the question recorder are
    // shared beyond this fixture, so each is put back before the base closes the dossier.
    // Otherwise the next test would start with this one's rights.
    void TearDown() override {
        RegistreActions().SetAutorisation(nullptr);
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        FQuestions.reset();
        PgDossierTest::TearDown();
    }
    // A fresh record of the questions asked from now on.
    TScriptedPrompts &NouvellesQuestions() {
        FQuestions.reset();
        FQuestions.emplace();
        // The reference points into the optional, so the next call of this method leaves it
        // dangling. A test that needs a second record must take the new reference and stop using
        // the old one.
        return *FQuestions;
    }
    // Optional so that a recorder can be ended and another begun within one test, and so that none
    // is active before SetUp or after TearDown.
    std::optional<TScriptedPrompts> FQuestions;
    // The three scripts: one of document print models, one of another class, one hidden.
    void Scripts() {
        // The titles run against the alphabet: "Zone documents" can come before "Autres données"
        // only because of its class. In dra_exportdata the hidden script has attrib 0 and the
        // other one 7, while the print script has no row at all and must still be listed. The
        // output path and the parameter name carry stray spaces and lower case on purpose. The $s$
        // quoting lets the script text keep its own single quotes.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO exportdata (id, codeclass_id, cle, titre, contenu, blobdate, outputfile, "
                "separateur) "
                "VALUES ('%1', '01a052fd-9b9d-7fdb-a471-2ab2947bebee', 'IMP0900', 'Zone documents', "
                "$s$%5$s$, "
                "now(), ' /srv/docs.csv ', '|'),"
                " ('%2', '%4', 'EXP001', 'Autres données', 'SELECT 1;', now(), '/srv/autre.csv', ';'),"
                " ('%3', '%4', 'EXP002', 'Caché', 'SELECT 1;', now(), '/srv/cache.csv', ';');"
                "INSERT INTO listexportdata (codexport_id, param, typex, titre, valeur) VALUES"
                " ('%1', ' codefacts ', 2, 'Documents', ''), ('%1', 'MAG', 2, 'Magasin', 'M1');"
                "INSERT INTO dra_exportdata (usergroup_id, codecat_id, attrib) VALUES ('%6', '%3', 0),"
                " ('%6', '%2', 7);")
                .arg(QLatin1String(kScriptDocs), QLatin1String(kScriptAutre), QLatin1String(kScriptCache),
                     QLatin1String(kExpDocClasse), TexteDocs(), QLatin1String(kExpDocGroupe)));
    }
    // A script with Windows line ends, two declared parameters without values and two @@ places to
    // fill. The validation test compares its filled form, character by character, with a text that
    // has plain line feeds.
    static QString TexteDocs() {
        return QStringLiteral(
            "PARAMSQL=CODEFACTS=\r\nPARAMSQL=MAG=\r\nTABLE=FACTURE\r\nSELECT f.numfact FROM facture f\r\n"
            " WHERE f.id = ANY(@@CODEFACTS) AND @@MAG <> '';\r\n");
    }
    // Builds the frame without its window. The documents and the flag against saving the layout
    // are set before CreateFrame, so they are already in place while the frame loads its list.
    std::unique_ptr<TFrExportDocsEssai> Ouvrir(const QList<TGUID> &ADocs) {
        auto f = std::make_unique<TFrExportDocsEssai>(nullptr);
        f->FNoSaveLayoutForm = true;
        f->InfoParams()->Documents = ADocs;
        f->CreateFrame();
        return f;
    }
    // Reads the first column of the first row. No row gives an empty string, so a caller cannot
    // tell it from an empty text.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
    // Titles in the order shown, so a comparison checks the sorting as well as the content.
    QStringList Titres(TFrKvExportDocuments &f) {
        QStringList r;
        for (int i = 0; i < f.cbScript()->count(); ++i)
            r << f.cbScript()->itemText(i);
        return r;
    }
};

// ---------------------------------------------------------------------------------------------

TEST(DocumentsTableaux, IdsAreWrittenInLowerCaseWithoutBraces) {
    // One id has braces and capitals, the other neither, and both must come out in the same plain
    // form.
    const QList<TGUID> ids{TextToGuid(QStringLiteral("{C5210000-0000-7000-8000-0000000000AA}")),
                           TextToGuid(QStringLiteral("c5210000-0000-7000-8000-0000000000bb"))};
    // Two notations for the same list: the array literal {a,b}, which goes into a PARAMSQL line,
    // and the ARRAY['a','b']::uuid[] expression, which replaces the @@ place in the query.
    EXPECT_EQ(DocumentsLitteralTableau(ids),
              QStringLiteral("{c5210000-0000-7000-8000-0000000000aa,c5210000-0000-7000-8000-0000000000bb}"));
    EXPECT_EQ(DocumentsTableauSql(ids), QStringLiteral("ARRAY['c5210000-0000-7000-8000-0000000000aa',"
                                                       "'c5210000-0000-7000-8000-0000000000bb']::uuid[]"));
    // An empty list still gives a valid PostgreSQL array literal.
    EXPECT_EQ(DocumentsLitteralTableau({}), QStringLiteral("{}"));
}

TEST_F(ExportDocuments, TheCaptionCountsTheDocumentsAndAnEmptyListOpensNothing) {
    Scripts();
    struct Cas {
        QList<TGUID> docs;
        const char *titre;
    };
    // One document takes the singular without a number, several take the plural with their count:
    // three ids give "Exportation de 3 documents".
    const Cas cas[] = {
        {{GuidExpDoc(kDoc1)}, "Exportation du document"},
        {{GuidExpDoc(kDoc1), GuidExpDoc(kDoc2), GuidExpDoc(kDoc3)}, "Exportation de 3 documents"}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre);
        QString titre;
        QSize taille;
        QTimer fermer;
        // ExporterDocuments returns only when its window is closed, so the window has to be
        // examined from inside its event loop. The timer is started before the call, looks for a
        // visible window at each pass, notes its caption and size, and then cancels it.
        QObject::connect(&fermer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = dynamic_cast<TFoKvExportDocuments *>(w); f && f->isVisible()) {
                    // Stopped at once so that a further tick cannot read or cancel the window a
                    // second time.
                    fermer.stop();
                    titre = f->windowTitle();
                    taille = f->size();
                    f->SetModalResult(mrCancel);
                }
        });
        fermer.start(0);
        ExporterDocuments(c.docs);
        EXPECT_EQ(titre, QString::fromUtf8(c.titre));
        EXPECT_EQ(taille, QSize(580, 320));
    }
    int ouvertes = 0;
    QTimer compter;
    QObject::connect(&compter, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<TFoKvExportDocuments *>(w); f && f->isVisible()) {
                ++ouvertes;
                // Should a window open after all, it is counted and closed, so the test fails on
                // the count instead of hanging.
                f->SetModalResult(mrCancel);
            }
    });
    compter.start(0);
    ExporterDocuments({});
    // With no documents the call may return without running an event loop; this pass gives the
    // timer its chance to see a window.
    QCoreApplication::processEvents();
    EXPECT_EQ(ouvertes, 0);
}

TEST_F(ExportDocuments, ScriptsOfPrintModelsComeFirstAndHiddenOnesAreLeftOut) {
    Scripts();
    auto f = Ouvrir({GuidExpDoc(kDoc1)});
    // Two titles out of three: the script with attrib 0 for the group is missing.
    EXPECT_EQ(Titres(*f), (QStringList{QStringLiteral("Zone documents"), QStringLiteral("Autres données")}));
    EXPECT_TRUE(f->cbScript()->isEnabled());
    EXPECT_FALSE(f->ItmAucun()->Visible());
    EXPECT_EQ(f->cbScript()->currentIndex(), 0);
    ASSERT_NE(f->Exp(), nullptr);
    // The first script is chosen as soon as the frame is built, without any action by the user.
    EXPECT_EQ(f->Exp()->Id, GuidExpDoc(kScriptDocs));
    // CODEFACTS is the documents, not an input.
    ASSERT_EQ(f->Params()->Count(), 1);
    EXPECT_EQ(f->Params()->Nom(0), QStringLiteral("MAG"));
    EXPECT_TRUE(f->GParams()->Visible());

    // Changing the choice must reload both the script and its inputs. This script has no row in
    // listexportdata, so the count falls to zero and the whole group of inputs disappears.
    f->cbScript()->setCurrentIndex(1);
    EXPECT_EQ(f->Exp()->Id, GuidExpDoc(kScriptAutre));
    EXPECT_EQ(f->Params()->Count(), 0);
    EXPECT_FALSE(f->GParams()->Visible());
    // Listed again, the chosen script stays chosen.
    f->ChargerScripts();
    EXPECT_EQ(f->cbScript()->currentIndex(), 1);
    EXPECT_EQ(f->Exp()->Id, GuidExpDoc(kScriptAutre));
}

// The first half checks the notice with and without the right to build scripts; the second opens
// the real manager and adds scripts while it is open.
TEST_F(ExportDocuments, WithoutScriptsTheNoticeDependsOnTheRightAndBuildingOneEnablesTheList) {
    struct Cas {
        bool droit;
        const char *avis;
    };
    for (const Cas &c : {Cas{true, "Aucun script d'exportation : créez-en un avec le bouton ci-dessus."},
                         Cas{false, "Aucun script d'exportation n'est disponible."}}) {
        SCOPED_TRACE(c.avis);
        // The rule outlives the loop's case: it keeps its own copy of the right.
        RegistreActions().SetAutorisation([droit = c.droit](const QString &id) {
            // With the right, everything is allowed; without it, only the action that builds
            // scripts is refused and the others stay open.
            return droit || id != QLatin1String("rapports.construction-scripts");
        });
        auto f = Ouvrir({GuidExpDoc(kDoc1)});
        EXPECT_FALSE(f->cbScript()->isEnabled());
        EXPECT_TRUE(f->ItmAucun()->Visible());
        EXPECT_EQ(f->lbAucun()->text(), QString::fromUtf8(c.avis));
        EXPECT_EQ(f->LayoutBase()->FindItem(QStringLiteral("itmConstruire"))->Visible(), c.droit);
        EXPECT_EQ(f->Exp(), nullptr);
        // A new recorder for each case, so that the single question expected below comes from this
        // validation alone.
        TScriptedPrompts &prompts = NouvellesQuestions();
        f->BoutonOk();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Choisissez un script d'exportation"));
        // flgError is how the frame tells its window that validation was refused and that it must
        // stay open.
        EXPECT_TRUE(f->InfoParams()->flgError);
    }
    // The manager opens over the dialog and the list is read again once it is closed.
    TFrKvExportDocuments f(nullptr);
    f.FNoSaveLayoutForm = true;
    f.InfoParams()->Documents = {GuidExpDoc(kDoc1)};
    f.CreateFrame();
    bool vu = false;
    QTimer creer;
    // Runs inside the event loop of the manager opened by the click below. The scripts are
    // inserted while that window is open and it is then cancelled, so they can reach the list only
    // by being read again afterwards.
    QObject::connect(&creer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *g = dynamic_cast<TFoKvEditExpData *>(w); g && g->isVisible()) {
                // The stop comes before Scripts(), since a second run would insert the same ids
                // again and fail.
                creer.stop();
                vu = true;
                Scripts();
                g->SetModalResult(mrCancel);
            }
    });
    creer.start(0);
    f.btConstruire()->click();
    // Without this, a button that opened nothing would be reported only through the list that
    // stayed empty.
    EXPECT_TRUE(vu);
    EXPECT_TRUE(f.cbScript()->isEnabled());
    EXPECT_FALSE(f.ItmAucun()->Visible());
    EXPECT_EQ(f.cbScript()->count(), 2);
}

TEST_F(ExportDocuments, ValiderRefusesAScriptThatCannotReceiveTheDocuments) {
    Scripts();
    struct Cas {
        const char *nom;
        const char *maj;
        const char *message;
    };
    // Both cases change the same script, and the changes add up, so the second restores the output
    // file that the first blanked. In the first case the query lacks @@CODEFACTS too, yet a single
    // message about the file is expected: the file is checked first. A name made only of spaces
    // counts as none.
    const Cas cas[] = {
        {"no output file", "UPDATE exportdata SET outputfile = '   ' WHERE id = '%1'",
         "Le fichier résultat n'est pas défini pour ce script"},
        {"no CODEFACTS",
         "UPDATE exportdata SET outputfile = '/srv/autre.csv', contenu = 'TABLE=FACTURE\nSELECT f.numfact "
         "FROM "
         "facture f;' WHERE id = '%1'",
         "Ce script ne reçoit pas les documents sélectionnés.\nAjoutez à sa requête : WHERE f.id = "
         "ANY(@@CODEFACTS)"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The row is changed before the frame is opened, so the frame reads the altered script.
        db->ExecuteDirect(QString::fromUtf8(c.maj).arg(QLatin1String(kScriptAutre)));
        auto f = Ouvrir({GuidExpDoc(kDoc1)});
        f->cbScript()->setCurrentIndex(1);
        TScriptedPrompts &prompts = NouvellesQuestions();
        f->BoutonOk();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text, QString::fromUtf8(c.message));
        EXPECT_TRUE(f->InfoParams()->flgError);
        // A refusal must come before the hand-over: nothing was passed to LancerExport.
        EXPECT_TRUE(f->taches.empty());
    }
}

TEST_F(ExportDocuments, ValiderWritesTheDocumentsIntoTheScriptAndStampsThemOnlyAfterASuccess) {
    Scripts();
    // Given as the second document, then the first, so that the expected script also proves that
    // the order of selection is kept.
    auto f = Ouvrir({GuidExpDoc(kDoc2), GuidExpDoc(kDoc1)});
    TScriptedPrompts &prompts = NouvellesQuestions();
    f->BoutonOk();
    // value(0) returns an empty request when nothing was asked, so the message can be built in
    // either case.
    EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
    EXPECT_FALSE(f->InfoParams()->flgError);
    ASSERT_EQ(f->taches.size(), 1u);
    const TExportTache &t = f->taches[0];
    const QString d1 = QLatin1String(kDoc1), d2 = QLatin1String(kDoc2);
    EXPECT_EQ(t.Titre, QStringLiteral("Zone documents"));
    // Stored as ' /srv/docs.csv ' with spaces around it; the task must receive the path without
    // them.
    EXPECT_EQ(t.Sortie, QStringLiteral("/srv/docs.csv"));
    EXPECT_EQ(t.Separateur, QLatin1Char('|'));
    // %1 is the second document and %2 the first. The ids appear twice, as a literal in the
    // PARAMSQL line and as an ARRAY expression in the query, whereas MAG appears as bare M1 and
    // then as the quoted 'M1'. The line ends have become plain line feeds.
    EXPECT_EQ(t.Script,
              QStringLiteral("PARAMSQL=CODEFACTS={%1,%2}\nPARAMSQL=MAG=M1\nTABLE=FACTURE\n"
                             "SELECT f.numfact FROM facture f\n WHERE f.id = ANY(ARRAY['%1','%2']::uuid[]) "
                             "AND 'M1' <> '';\n")
                  .arg(d2, d1));
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT valeur FROM listexportdata WHERE param = 'MAG'")),
              QStringLiteral("M1"))
        << "the values entered are kept";

    // A failed export stamps nothing; a successful one stamps both, and only once.
    const QString etat =
        QStringLiteral("SELECT string_agg(numfact || ':' || exporte || ':' || "
                       "coalesce(userexport_id::text, '-'), ',' ORDER BY numfact) FROM facture "
                       "WHERE id IN ('%1', '%2', '%3')")
            .arg(d1, d2, QLatin1String(kDoc3));
    // The callback must be present before it is called below in place of the export's end.
    ASSERT_TRUE(bool(f->fin));
    // A failure comes first, while nothing is stamped, so that any trace it left would be seen.
    f->fin(false);
    EXPECT_EQ(Scalaire(etat), QStringLiteral("F1:false:-,F2:false:-,F3:false:-"));
    f->fin(true);
    const QString u = QLatin1String(kExpDocUser);
    // Both exported documents carry the session's user; the third was not part of the task and
    // stays untouched.
    EXPECT_EQ(Scalaire(etat), QStringLiteral("F1:true:%1,F2:true:%1,F3:false:-").arg(u));
    const QString date = Scalaire(QStringLiteral("SELECT dateexport FROM facture WHERE id = '%1'").arg(d1));
    // With no active user left, a new stamp has no user to record, which makes it distinguishable
    // from the earlier ones.
    VelmorTest::ExecFixture(*db, QStringLiteral("UPDATE utilisateurs SET actif = false"));
    // Mixes a document already stamped with a new one. The first must keep its date and user, and
    // the third is stamped without a user, shown as '-' in the line below.
    DocumentsExportTermine({GuidExpDoc(kDoc1), GuidExpDoc(kDoc3)}, true);
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT dateexport FROM facture WHERE id = '%1'").arg(d1)), date)
        << "the first stamp is kept";
    EXPECT_EQ(Scalaire(etat), QStringLiteral("F1:true:%1,F2:true:%1,F3:true:-").arg(u));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // The function returns how many documents it has newly stamped, here none, as both already
    // are.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT documents_exportes(ARRAY['%1', '%2']::uuid[])").arg(d1, d2)),
              QStringLiteral("0"))
        << "nothing more to stamp";
}

TEST_F(ExportDocuments, AnExportAlreadyRunningKeepsTheWindowOpenAndAFailingStampOnlyWarns) {
    Scripts();
    auto f = Ouvrir({GuidExpDoc(kDoc1)});
    // LancerExport now refuses, as it would during another export.
    f->demarre = false;
    {
        // The block ends this reference before the next NouvellesQuestions replaces the recorder
        // it points to.
        TScriptedPrompts &prompts = NouvellesQuestions();
        f->BoutonOk();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Une exportation de données est déjà en cours."));
        EXPECT_TRUE(f->InfoParams()->flgError);
    }
    // A trigger that rejects every update of a document stands in for a database that refuses the
    // stamp.
    ExecAdmin(
        QStringLiteral("CREATE OR REPLACE FUNCTION refus_export_essai() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN RAISE EXCEPTION 'Documents clôturés'; END$$;"
                       "CREATE TRIGGER refus_export BEFORE UPDATE ON facture FOR EACH ROW EXECUTE FUNCTION "
                       "refus_export_essai();"));
    TScriptedPrompts &prompts = NouvellesQuestions();
    // The file has already been written by then, so the error must become a warning instead of
    // reaching the caller.
    EXPECT_NO_THROW(DocumentsExportTermine({GuidExpDoc(kDoc1)}, true));
    // Removed straight after the call and before any assertion, since a failing ASSERT would leave
    // the test with the trigger still in place.
    ExecAdmin(QStringLiteral("DROP TRIGGER refus_export ON facture; DROP FUNCTION refus_export_essai()"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith(
        QStringLiteral("Exportation terminée, mais les documents n'ont pas pu être verrouillés :\n")));
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("Documents clôturés")));
    // The warning is truthful: the document has not been marked.
    EXPECT_EQ(
        Scalaire(
            QStringLiteral("SELECT exporte::text FROM facture WHERE id = '%1'").arg(QLatin1String(kDoc1))),
        QStringLiteral("false"));
}

} // namespace
