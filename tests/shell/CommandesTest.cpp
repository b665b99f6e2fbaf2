// The window, grid, dashboard and administration commands, run through the action registry as
// a click or a tile would run them: MDI arrangements on real sub-windows, the frame commands on a
// list frame's own buttons, windows opened by class, and the reset of the user's saved window
// settings against the real server.

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/FoBase.h"
#include "framework/FoKvPrintGrid.h"
#include "framework/Formes.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "kit/GridExport.h"
#include "platform/ErrorSink.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/PgDossierTest.h"

#include "framework/FrBaseFiche.h"
#include "framework/InterfaceShell.h"
#include "platform/Inscription.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <algorithm>

// Parameters of a window that exists once: an open one is always brought forward.
class TParamsUnique : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    bool Compare(const TCustomInfoParams &info) const override {
        return dynamic_cast<const TParamsUnique *>(&info) != nullptr;
    }
};

// Stand-in for the users window of the administration area, which this test does not link; the
// command finds windows by class name.
class TFoKvUserEdit : public TFoBase {
public:
    explicit TFoKvUserEdit(QWidget *aOwner) : TFoBase(aOwner) {
        setWindowTitle(QStringLiteral("Edition des utilisateurs"));
    }
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrTest<TParamsUnique>>();
    }
};

namespace {

const TInscription gInscription([] {
    InscrireFenetre("{5c0e1d2a-7b61-4f0e-9a55-3d6c2b8e4f01}", FormeClasseOf<TFoKvUserEdit>(),
                    InfoParamsClassOf<TParamsUnique>());
});

// The main window as the commands see it.
class TFenetrePrincipaleTest : public IVelmorFenetrePrincipale {
public:
    TFenetrePrincipaleTest() { RegistreActions().SetFenetrePrincipale(this); }
    ~TFenetrePrincipaleTest() override { RegistreActions().SetFenetrePrincipale(nullptr); }
    void OuvrirDossier() override {}
    void FermerFenetres() override { ++fermetures; }
    void RechargerMenus() override { ++rechargements; }
    bool ActionAccessible(const QString &) override { return true; }
    int fermetures = 0;
    int rechargements = 0;
};

// The registry's messages (through the prompts service), collected.
class MessagesRecus {
public:
    QStringList Textes() const {
        QStringList r;
        for (const TPromptRequest &q : FPrompts.Asked())
            r << q.Text;
        return r;
    }

private:
    TScriptedPrompts FPrompts;
};

QString NonMigree(const char *AId) {
    return QStringLiteral("La fonctionnalité \"") +
           RegistreActions().Definition(QString::fromLatin1(AId))->Titre() +
           QStringLiteral("\" est en cours de migration vers VELMOR7 (PostgreSQL).");
}

bool ClasseInscrite(const QString &AClasse) {
    for (int i = 0; i < Formes().Count(); ++i)
        if (Formes().Item(i).BaseClasses().ClassName() == AClasse)
            return true;
    return false;
}

// A main window with its MDI area, as the registry knows it.
class CommandesTest : public ::testing::Test {
protected:
    void SetUp() override {
        zone = new QMdiArea(&main);
        zone->setViewMode(QMdiArea::TabbedView);
        main.setCentralWidget(zone);
        main.resize(900, 600);
        main.show();
        SetFormesMainForm(&main);
    }
    void TearDown() override { SetFormesMainForm(nullptr); }
    QList<QMdiSubWindow *> Ouvrir(int n) {
        QList<QMdiSubWindow *> list;
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow *w = zone->addSubWindow(new QLabel(QStringLiteral("fenêtre %1").arg(i)));
            w->show();
            list << w;
        }
        QCoreApplication::processEvents();
        return list;
    }
    static bool Executer(const char *AId) { return RegistreActions().Executer(QString::fromLatin1(AId)); }

    QMainWindow main;
    QMdiArea *zone = nullptr;
};

// ---------------------------------------------------------------- MDI windows

TEST_F(CommandesTest, TilingsShareTheAreaOneAboveAnotherOrSideBySide) {
    const struct {
        const char *id;
        bool empilees; // one above another, each the full width
    } cas[] = {{"fenetres.mosaique-horizontale", true}, {"fenetres.mosaique-verticale", false}};
    const QList<QMdiSubWindow *> fenetres = Ouvrir(3);
    const QRect aire = zone->viewport()->rect();
    for (const auto &c : cas) {
        SCOPED_TRACE(c.id);
        fenetres[1]->showMaximized();
        ASSERT_TRUE(Executer(c.id));
        QList<QRect> r;
        for (QMdiSubWindow *w : fenetres) {
            EXPECT_FALSE(w->isMaximized());
            r << w->geometry();
        }
        std::sort(r.begin(), r.end(), [&](const QRect &a, const QRect &b) {
            return c.empilees ? a.top() < b.top() : a.left() < b.left();
        });
        for (int i = 0; i < r.size(); ++i) {
            if (c.empilees) {
                EXPECT_EQ(r[i].left(), aire.left());
                EXPECT_EQ(r[i].width(), aire.width());
                EXPECT_EQ(r[i].top(), i == 0 ? aire.top() : r[i - 1].bottom() + 1);
            } else {
                EXPECT_EQ(r[i].top(), aire.top());
                EXPECT_EQ(r[i].height(), aire.height());
                EXPECT_EQ(r[i].left(), i == 0 ? aire.left() : r[i - 1].right() + 1);
            }
        }
        EXPECT_EQ(c.empilees ? r.last().bottom() : r.last().right(),
                  c.empilees ? aire.bottom() : aire.right());
    }
}

TEST_F(CommandesTest, CascadeStaggersTheWindowsAndIconsLineUpAlongTheBottom) {
    const QList<QMdiSubWindow *> fenetres = Ouvrir(3);
    ASSERT_TRUE(Executer("fenetres.cascade"));
    QList<QPoint> coins;
    for (QMdiSubWindow *w : zone->subWindowList(QMdiArea::CreationOrder))
        coins << w->pos();
    for (int i = 1; i < coins.size(); ++i) {
        EXPECT_GT(coins[i].x(), coins[i - 1].x());
        EXPECT_GT(coins[i].y(), coins[i - 1].y());
    }

    zone->setViewMode(QMdiArea::SubWindowView);
    fenetres[0]->showMinimized();
    fenetres[2]->showMinimized();
    fenetres[0]->move(300, 40);
    fenetres[2]->move(10, 90);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Executer("fenetres.reorganiser"));
    const QRect aire = zone->viewport()->rect();
    EXPECT_EQ(fenetres[0]->geometry().bottom(), aire.bottom());
    EXPECT_EQ(fenetres[2]->geometry().bottom(), aire.bottom());
    EXPECT_EQ(fenetres[0]->x(), aire.left()) << "the oldest on the left";
    EXPECT_EQ(fenetres[2]->x(), fenetres[0]->geometry().right() + 1);
}

TEST_F(CommandesTest, CloseAllWaitsForTheMainWindowsInterface) {
    ASSERT_TRUE(Executer("fenetres.fermer-toutes")) << "nothing happens, and nothing fails";
    TFenetrePrincipaleTest fenetre;
    ASSERT_TRUE(Executer("fenetres.fermer-toutes"));
    EXPECT_EQ(fenetre.fermetures, 1);
}

// Commands whose window is still to be written say so and change nothing else.
TEST_F(CommandesTest, CommandsWhoseWindowIsStillToComeSayItIsNotAvailableYet) {
    const struct {
        const char *id;
        const char *classe; // nullptr: not a window of the registry
    } cas[] = {
        {"fenetres.accueil", "TFoKvAccueil"},
        {"dossiers.synchronisation", "TFoKvSynchronisation"},
    };
    TFenetrePrincipaleTest fenetre;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.id);
        if (c.classe && ClasseInscrite(QString::fromLatin1(c.classe)))
            continue; // its window has become part of the program
        MessagesRecus messages;
        ASSERT_TRUE(Executer(c.id));
        EXPECT_EQ(messages.Textes(), QStringList{NonMigree(c.id)});
        EXPECT_EQ(fenetre.rechargements, 0) << "no rights reload without a window";
        EXPECT_TRUE(zone->subWindowList().isEmpty());
    }
}

// The error log as the tests see it.
class JournalRecu : public IErrorSink {
public:
    JournalRecu() : FPrecedent(ErrorSink::Installer(this)) {}
    ~JournalRecu() override { ErrorSink::Installer(FPrecedent); }
    void Journaliser(const std::exception &E, const QString &AContexte) override {
        lignes << AContexte + QStringLiteral(" | ") + MessageException(E);
    }
    void Traiter(const std::exception *E) override {
        lignes << QStringLiteral("-- | ") + (E ? MessageException(*E) : QString());
    }
    QStringList lignes;

private:
    IErrorSink *FPrecedent;
};

// A window class that nothing registered and that is not a window still to be written is a fault:
// it goes to the error log and the user reads the registry's error, never the notice of a
// feature to come. A window still to be written opened outside a command says nothing.
TEST_F(CommandesTest, AClassNothingRegisteredIsAnErrorNeverAFeatureToCome) {
    const TVelmorDefinitionAction &synchronisation =
        *RegistreActions().Definition(QStringLiteral("dossiers.synchronisation"));
    const struct {
        const char *nom;
        const char *classe; // a window still to come: the case holds while nothing registers it
        std::function<bool()> ouvrir;
        QStringList journal;
        QStringList erreurs;
        QStringList avis;
    } cas[] = {
        {"by class",
         nullptr,
         [] { return OuvrirFenetreParClasse(QStringLiteral("TFoKvAcceuil")); },
         {QStringLiteral(
             "Ouverture de la fenêtre TFoKvAcceuil | Erreur Internne : classe TFoKvAcceuil non trouvée")},
         {QStringLiteral("Erreur Internne : classe TFoKvAcceuil non trouvée")},
         {}},
        {"by a command",
         nullptr,
         [&] { return OuvrirFenetreAction(synchronisation, QStringLiteral("TFoKvAcceuil")); },
         {QStringLiteral(
             "Ouverture de la fenêtre TFoKvAcceuil | Erreur Internne : classe TFoKvAcceuil non trouvée")},
         {QStringLiteral("Erreur Internne : classe TFoKvAcceuil non trouvée")},
         {}},
        {"still to come, by class",
         "TFoKvSynchronisation",
         [] { return OuvrirFenetreParClasse(QStringLiteral("TFoKvSynchronisation")); },
         {},
         {},
         {}},
        {"still to come, by a command",
         "TFoKvSynchronisation",
         [&] { return OuvrirFenetreAction(synchronisation, QStringLiteral("TFoKvSynchronisation")); },
         {},
         {},
         {NonMigree("dossiers.synchronisation")}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.classe && ClasseInscrite(QString::fromLatin1(c.classe)))
            continue; // a stand-in of this binary, or its window has become part of the program
        JournalRecu journal;
        TScriptedPrompts prompts;
        EXPECT_FALSE(c.ouvrir());
        EXPECT_EQ(journal.lignes, c.journal);
        // Errors and the notice of a feature to come both reach the user through the prompts.
        QStringList erreurs, avis;
        for (const TPromptRequest &r : prompts.Asked())
            (r.Kind == TPromptKind::Error ? erreurs : avis) << r.Text;
        EXPECT_EQ(erreurs, c.erreurs);
        EXPECT_EQ(avis, c.avis);
        EXPECT_TRUE(zone->subWindowList().isEmpty());
    }
}

// The users window opens as a tab; the rights and menus are read again as soon as it is open.
// Ctrl held asks for no second window.
TEST_F(CommandesTest, UsersWindowReloadsTheMenusAndCtrlOpensNoSecondOne) {
    TFenetrePrincipaleTest fenetre;
    ASSERT_TRUE(Executer("dossiers.mot-de-passe"));
    EXPECT_EQ(zone->subWindowList().size(), 1);
    EXPECT_EQ(fenetre.rechargements, 1);

    QTest::keyPress(&main, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(ToucheCtrlEnfoncee());
    ASSERT_TRUE(Executer("dossiers.mot-de-passe"));
    QTest::keyRelease(&main, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(zone->subWindowList().size(), 1);
    EXPECT_EQ(fenetre.rechargements, 2);

    EXPECT_TRUE(OuvrirFenetreParClasse(QStringLiteral("TFoKvUserEdit"), {}, true));
    EXPECT_EQ(zone->subWindowList().size(), 2) << "the multi-window flag is passed on";
    for (QMdiSubWindow *w : zone->subWindowList())
        w->close();
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- frame commands

class TFrListeTest : public TFrBasekvSqlGrid {
public:
    explicit TFrListeTest(QWidget *aOwner) : TFrBasekvSqlGrid(aOwner) {}
    void Actualiser(const TGUID &) override {}
};

class ArticlesSource : public TGridDataSource {
public:
    int GetRecordCount() override { return 2; }
    QVariant GetValue(int r, int item) override {
        static const char *const v[2][2] = {{"A1", "Vis"}, {"B2", "Écrou; 8 mm"}};
        return QString::fromUtf8(v[r][item]);
    }
};

// A print dialog that records how it was made and shown.
class TDialogueImpression : public IKvFenetreImpressionGrille {
public:
    int ShowModal() override {
        ++affichages;
        return 1;
    }
    inline static int affichages = 0;
};

// A list frame in its host window; a click on one of its buttons runs the button handler that the
// catalogue links to it, with that button.
class CommandesFicheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        hote.setWindowTitle(QStringLiteral("Liste des articles"));
        fiche = new TFrListeTest(&hote);
        for (const char *c : {"Code", "Désignation"})
            fiche->VueGrille()->CreateColumn()->SetCaption(QString::fromUtf8(c));
        fiche->VueGrille()->DataController()->SetCustomDataSource(&source);
        source.DataChanged();
        sauve = ChoixFichierExport();
        ChoixFichierExport() = [this](QWidget *owner, const QString &titre, const QString &, QString *) {
            proprietaires << owner;
            titres << titre;
            return dir.filePath(QStringLiteral("export"));
        };
    }
    void TearDown() override {
        ChoixFichierExport() = sauve;
        CreerDialogueImpressionGrille() = sauveImpression;
    }
    TBarButton *Bouton(const char *nom) { return fiche->findChild<TBarButton *>(QString::fromLatin1(nom)); }
    // The handler of the action that the catalogue links to the list frame's button.
    void Cliquer(const char *nom) {
        TBarButton *b = Bouton(nom);
        ASSERT_TRUE(b) << nom;
        const QString id = RegistreActions().IdentifiantLiaison(QStringLiteral("TFrBasekvSqlGrid"),
                                                                QString::fromLatin1(nom));
        const TVelmorExecutionBouton h = RegistreActions().ExecutionBoutonDe(id);
        ASSERT_TRUE(h) << nom;
        h(*RegistreActions().Definition(id), b);
    }
    QByteArray Lire(const QString &nom) {
        QFile f(dir.filePath(nom));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TFoBase hote;
    TFrListeTest *fiche = nullptr;
    ArticlesSource source;
    TChoixFichierExport sauve;
    // The kit installs its print window when it is loaded.
    TCreerDialogueImpressionGrille sauveImpression = CreerDialogueImpressionGrille();
    QList<QWidget *> proprietaires;
    QStringList titres;
};

TEST_F(CommandesFicheTest, ExportCsvWritesTheFramesGridTitledWithTheWindowCaption) {
    Cliquer("ExportCsv");
    EXPECT_EQ(titres, QStringList{QStringLiteral("Liste des articles")});
    EXPECT_EQ(proprietaires, QList<QWidget *>{fiche});
    EXPECT_EQ(Lire(QStringLiteral("export.csv")), QByteArray("\xEF\xBB\xBF"
                                                             "Code;Désignation\r\n"
                                                             "A1;Vis\r\n"
                                                             "B2;\"Écrou; 8 mm\"\r\n"));

    Cliquer("ExportToExcel");
    EXPECT_EQ(titres.last(), QStringLiteral("Exportation de la grille vers excel"));
    EXPECT_TRUE(Lire(QStringLiteral("export.xlsx")).startsWith("PK"));
}

TEST_F(CommandesFicheTest, FullScreenFollowsTheButtonsState) {
    TBarButton *b = Bouton("btFullScreen");
    ASSERT_TRUE(b);
    b->SetDown(true);
    Cliquer("btFullScreen");
    EXPECT_EQ(hote.FormStyle(), fsNormal);
    EXPECT_TRUE(hote.isMaximized());
    b->SetDown(false);
    Cliquer("btFullScreen");
    EXPECT_EQ(hote.FormStyle(), fiche->FoldStyle);
    EXPECT_FALSE(hote.isMaximized());
}

// The list's own button, clicked as the user does: a check button bound to the command.
TEST_F(CommandesFicheTest, TheListsFullScreenButtonSwitchesOnAndOff) {
    TBarButton *b = Bouton("btFullScreen");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ButtonStyle(), bsChecked);
    // What the frame's creation does through the shell's interface.
    InterfaceShell().LierComposants(fiche);
    b->QtAction()->trigger();
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(hote.isMaximized());
    b->QtAction()->trigger();
    EXPECT_FALSE(b->Down());
    EXPECT_FALSE(hote.isMaximized());
}

TEST_F(CommandesFicheTest, PrintUsesTheInstalledDialogElseSaysItIsNotAvailableYet) {
    ASSERT_TRUE(CreerDialogueImpressionGrille());
    EXPECT_TRUE(dynamic_cast<TFoKvPrintGrid *>(
        CreerDialogueImpressionGrille()(fiche, fiche->VueGrille(), fiche->TitleForm()).get()))
        << "the framework's print window";
    CreerDialogueImpressionGrille() = nullptr;
    {
        MessagesRecus messages;
        Cliquer("PrintView");
        EXPECT_EQ(messages.Textes(), QStringList{NonMigree("commun.imprimer-grille")});
    }
    TDialogueImpression::affichages = 0;
    QWidget *proprietaire = nullptr;
    TGridTableView *vue = nullptr;
    QString titre;
    CreerDialogueImpressionGrille() = [&](QWidget *o, TGridTableView *v, const QString &t) {
        proprietaire = o;
        vue = v;
        titre = t;
        return std::make_unique<TDialogueImpression>();
    };
    Cliquer("PrintView");
    EXPECT_EQ(TDialogueImpression::affichages, 1);
    EXPECT_EQ(proprietaire, fiche);
    EXPECT_EQ(vue, fiche->VueGrille());
    EXPECT_EQ(titre, QStringLiteral("Liste des articles"));
}

TEST_F(CommandesFicheTest, ResetAsksTheFramesConfirmation) {
    TScriptedPrompts prompts({TPromptResult::No});
    Cliquer("ResertManager");
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous effacer les paramètres de la fenêtre?"));
}

// A button whose bar belongs to anything but a record frame, or no button at all: nothing at all.
TEST_F(CommandesFicheTest, ButtonsOutsideARecordFrameDoNothing) {
    QWidget autre;
    TBarManager manager(&autre);
    TBarButton bouton(&manager, QStringLiteral("ExportCsv"));
    bouton.SetDown(true);
    TScriptedPrompts prompts;
    for (const char *id : {"commun.imprimer-grille", "commun.exporter-csv", "commun.exporter-excel",
                           "commun.plein-ecran", "commun.reinitialiser"}) {
        SCOPED_TRACE(id);
        const TVelmorExecutionBouton h = RegistreActions().ExecutionBoutonDe(QString::fromLatin1(id));
        ASSERT_TRUE(h);
        h(*RegistreActions().Definition(QString::fromLatin1(id)), &bouton);
        h(*RegistreActions().Definition(QString::fromLatin1(id)), nullptr);
    }
    EXPECT_TRUE(titres.isEmpty());
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// ---------------------------------------------------------------- saved window settings

class ReinitialiserFenetresTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The login role of the connection is a user of the dossier; another user has rows too.
        Moi = VelmorTest::EnsureTestUser(DbName()).id;
        ExecAdmin(QStringLiteral("delete from utilisateurs where id = '%1';"
                                 "insert into utilisateurs (id, username) values ('%1', 'autre_utilisateur')")
                      .arg(QLatin1String(Autre)));
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres;"
                                         "insert into saveparamfenetres (iduser, nom, cat) values "
                                         "('%1', 'TFrListeArticles', '%3'), ('%1', 'TFrListeClients', '%3'), "
                                         "('%2', 'TFrListeArticles', '%3')")
                              .arg(Moi, QLatin1String(Autre), QLatin1String(Cat)));
    }
    QString Restants() {
        std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(
            db.get(),
            QStringLiteral(
                "select coalesce(string_agg(iduser::text || ':' || nom, ',' order by iduser, nom), '') "
                "from saveparamfenetres")));
        q->Execute();
        return q->AsString(0);
    }

    QString Moi; // the test user's row
    // listed after the test user's row, whose key is made from the time
    static constexpr const char *Autre = "ffffffff-0000-4000-8000-000000000002";
    static constexpr const char *Cat = "00000000-0000-0000-0000-000000000000";
};

TEST_F(ReinitialiserFenetresTest, OnlyAYesClosesTheWindowsAndDeletesTheUsersOwnSettings) {
    const QString tout = QStringLiteral("%1:TFrListeArticles,%1:TFrListeClients,%2:TFrListeArticles")
                             .arg(Moi, QLatin1String(Autre));
    const struct {
        TPromptResult reponse;
        int fermetures;
        QString restants;
    } cas[] = {
        {TPromptResult::No, 0, tout},
        {TPromptResult::Yes, 1, QStringLiteral("%1:TFrListeArticles").arg(QLatin1String(Autre))},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(int(c.reponse));
        TFenetrePrincipaleTest fenetre;
        TScriptedPrompts prompts({c.reponse});
        ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("fenetres.reinitialiser")));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Confirmation);
        EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNo);
        EXPECT_EQ(
            prompts.Asked()[0].Text,
            QStringLiteral(
                "Êtes-vous sûr de vouloir effacer les sauvegardes des paramètres de toutes les fenêtres ?"));
        EXPECT_EQ(fenetre.fermetures, c.fermetures);
        EXPECT_EQ(Restants(), c.restants);
    }
}

} // namespace
