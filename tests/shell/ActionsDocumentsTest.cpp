// The access, treasury, vehicle and logistics commands, run through the action registry against
// recording stand-ins of the windows they open and a real dossier's treasury accounts; then the
// handlers of the ribbon's sub-menus of new documents, articles, third parties and reports, fed
// with each kind of sender.

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "framework/InfoParams.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FoBaseDocument.h"
#include "kit/KvRapportMoteur.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/MainRibbon.h"
#include "shell/actions/ActionsTresorerie.h"
#include "shell/actions/CommandesFenetres.h"
#include "shell/actions/MenusDocuments.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/shell/FenetresEnregistrees.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

// The lists of documents, articles, third parties, accounts and payments and the report picker
// are registered by the other command units' tests of this program.
VELMOR_FENETRE_ENREGISTREE(TFoKvListeTresorerie)
VELMOR_FENETRE_ENREGISTREE(TFoKvMvtBanque)
VELMOR_FENETRE_ENREGISTREE(TFoKvFicheVehicule)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeVehicules)
VELMOR_FENETRE_ENREGISTREE(TFoKvListeBonReservation)
VELMOR_FENETRE_ENREGISTREE(TFoPlanifprospectVente)

// The editor of treasury operations, registered under their kind.
class TFoEditeurTresorerie : public TfoCustomDocument {
public:
    using TfoCustomDocument::TfoCustomDocument;
    // The parameters are ignored, so the editor shows the same test frame for each document. The
    // frame is built on TDocInfoParams, the type to which the last test casts the window's
    // parameters.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrTest<TDocInfoParams>>();
    }
};

namespace {

// The windows share the first argument and are told apart by ANumero, so each call must pass a
// different number; the caller gets that by incrementing one counter.
template <class W> void Inscrire(int ANumero) {
    InscrireEnregistree<W>("b07b0000", ANumero);
}

const TInscription gInscription([] {
    int n = 0;
    Inscrire<TFoKvListeTresorerie>(++n);
    Inscrire<TFoKvMvtBanque>(++n);
    Inscrire<TFoKvFicheVehicule>(++n);
    Inscrire<TFoKvListeVehicules>(++n);
    Inscrire<TFoKvListeBonReservation>(++n);
    Inscrire<TFoPlanifprospectVente>(++n);
    // The type 18 is the typex that the last test gives its catfacture row; the two must stay
    // equal for a category of that row to lead to this editor.
    InscrireEditeurDocument(FormeClasseOf<TFoEditeurTresorerie>(), DocInfoParamsClassOf<TDocInfoParams>(),
                            {18});
});

// The tests compare the whole text of the prompt with this one, so quotes, accents and final full
// stop all count.
QString NonMigree(const QString &AFonction) {
    return QStringLiteral("La fonctionnalité \"") + AFonction +
           QStringLiteral("\" est en cours de migration vers VELMOR7 (PostgreSQL).");
}

// The definition is dereferenced without a test, so AId must be an id of the catalogue.
QString TitreAction(const char *AId) {
    return RegistreActions().Definition(QString::fromLatin1(AId))->Titre();
}

// A report engine that records the models it is asked to run.
class TMoteurEnregistre : public IRapportMoteur {
public:
    // The expectations sit inside the call, so each run started by a handler is checked for an
    // empty parameter list and the preview channel, whichever test installed the engine.
    void Executer(const TGUID &AId, const QString &, const QStringList &AListParam, TRapportCanal ACanal,
                  bool, const QString &, bool) override {
        Executes.append(AId);
        EXPECT_TRUE(AListParam.isEmpty());
        EXPECT_EQ(ACanal, rcApercu);
    }
    // The interface answers a reference, so the options need a member to live in as long as the
    // engine does.
    TRptPrintOptions &PrintOptions() override { return FOptions; }
    bool Print() override { return false; }
    bool ConcepteurOffert() const override { return false; }
    void OuvrirConcepteur() override {}
    QList<TGUID> Executes;

private:
    TRptPrintOptions FOptions;
};

// Each test gets a shown main window with a tabbed area, declared as the application's main form,
// and the commands open their windows in that area. The tests then count and inspect its
// sub-windows. The services, the session and the main form are global state, which is why TearDown
// has to deal with each of them.
class ActionsDocumentsTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base may have skipped the test or failed, in which case there is no dossier to write
        // to. TearDown still runs after this early return, with zone left null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The suite shares one dossier: each test starts without treasury accounts.
        TKvPgSql::CreateWrite(QStringLiteral("DELETE FROM tresorerie"), true)->Execute();
        zone = new QMdiArea(&main);
        zone->setViewMode(QMdiArea::TabbedView);
        main.setCentralWidget(zone);
        main.resize(900, 600);
        main.show();
        SetFormesMainForm(&main);
        // A copy, so that a test can replace single services and TearDown can put the former set
        // back.
        servicesAvant = ServicesCommandes();
    }
    // Ctrl is released first because a fatal assertion may have left a test while the key was
    // down, which would change the commands of the next test. The windows are closed while the
    // services and the dossier are still in place, and the base goes last. The main form is
    // cleared because main is destroyed with the fixture.
    void TearDown() override {
        Ctrl(false);
        FermerTout();
        ServicesCommandes() = servicesAvant;
        ClearInfoParamsSession();
        SetFormesMainForm(nullptr);
        PgDossierTest::TearDown();
    }
    // The press carries the Ctrl modifier and the release carries none, so a command run between
    // the two calls sees the key as held and one run afterwards does not.
    void Ctrl(bool AEnfoncee) {
        if (AEnfoncee)
            QTest::keyPress(&main, Qt::Key_Control, Qt::ControlModifier);
        else
            QTest::keyRelease(&main, Qt::Key_Control, Qt::NoModifier);
    }
    void FermerTout() {
        // The area does not exist when SetUp returned early.
        if (!zone)
            return;
        // subWindowList() returns a list of its own, so closing windows does not disturb the loop.
        // The events are then processed so that what closing posted is handled before the windows
        // are counted again.
        for (QMdiSubWindow *w : zone->subWindowList())
            w->close();
        QCoreApplication::processEvents();
    }
    // The name compared is that of the object's real class, since typeid is applied to the
    // dereferenced window. Sub-windows that do not hold a TFoBase are passed over. The pointers
    // returned belong to open windows and must not be used after FermerTout().
    QList<TCustomInfoParams *> Ouvertes(const QString &AClasse) {
        QList<TCustomInfoParams *> r;
        for (QMdiSubWindow *s : zone->subWindowList())
            if (auto *f = dynamic_cast<TFoBase *>(s->widget()); f && NomDeClasse(typeid(*f)) == AClasse)
                r << f->InfoParams();
        return r;
    }
    // Counts the sub-windows of every class, so 0 means that nothing at all was opened.
    int NombreOuvertes() { return zone->subWindowList().size(); }
    // A treasury account of a kind; answers its id.
    TGUID Compte(int ATypex, const QString &ANumero, const TGUID &ACategorie = TGUID::New()) {
        // Without a category argument each account gets a new one, which has no row in catfacture.
        // In these tests the kind is 1 for a cash account, 2 for a cheque account and 3 for a bank
        // account.
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("INSERT INTO tresorerie (id, typex, nocompte, catfact_id) "
                                                 "VALUES (:id, :typex, :nocompte, :cat)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(ATypex);
        q->ParamByName(QStringLiteral("nocompte"))->SetAsString(ANumero);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(ACategorie);
        q->Execute();
        return id;
    }
    // Runs AQuandMenu on the pop-up menu as soon as it shows; records its entries.
    void AuMenu(std::function<void(QMenu *)> AQuandMenu) {
        // This must be called before the command that shows the menu: a pop-up menu run modally
        // blocks its caller, and the timer fires inside the menu's own event loop. It serves one
        // menu only, and AQuandMenu has to close that menu so that the command can return. If no
        // menu is showing when it fires, nothing is recorded.
        QTimer::singleShot(0, [this, AQuandMenu] {
            if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // The texts are read before AQuandMenu runs, since it closes the menu. They are
                // added to those of earlier menus, so a test that looks at a second menu clears
                // the list first.
                for (QAction *x : m->actions())
                    entreesMenu << x->text();
                AQuandMenu(m);
            }
        });
    }

    QMainWindow main;
    QMdiArea *zone = nullptr;
    TServicesCommandes servicesAvant;
    QStringList entreesMenu;
};

// Each command is run three times: the first opens its window, the second must find that window
// again, and the third, with Ctrl held, must open another one only where the row says so.
TEST_F(ActionsDocumentsTest, EachCommandOpensItsWindowWithItsFieldsAndCtrlWhereItSaysSo) {
    // The command for cheques to remit needs an account of kind 2 to exist; its id is what that
    // window must receive.
    const TGUID cheques = Compte(2, QStringLiteral("511000"));
    const QString t = QStringLiteral("TypeOper=");
    // champs is the complete list of fields the command sets, written as name=value. An empty list
    // therefore means that it sets none, and "TypeOper=0" differs from leaving the field out.
    const struct {
        const char *id;
        const char *classe;
        QStringList champs;
        bool ctrl;
    } cas[] = {
        {"acces.documents", "TFoKvListeFactures", {t + "100"}, true},
        {"acces.articles", "TFoKvListeArticle", {t + "200", "Listmags=false"}, true},
        {"acces.tiers", "TFoKvListeClient", {t + "300"}, true},
        {"acces.comptes-tiers", "TFoKvListeComptesTiers", {t + "303"}, true},
        // present, with the value 0
        {"acces.reglement-tiers", "TFoKvListeRegl", {t + "0"}, true},
        {"tresorerie.comptes", "TFoKvListeTresorerie", {}, true},
        {"tresorerie.tresor", "TFoKvListeTresorerie", {}, true},
        {"tresorerie.cheques-remis", "TFoKvMvtBanque", {"filtre=6"}, true},
        {"vehicules.nouveau", "TFoKvFicheVehicule", {}, false},
        {"vehicules.liste", "TFoKvListeVehicules", {}, false},
        {"logistique.transporteurs", "TFoKvListeClient", {t + "10"}, true},
        {"logistique.comptes-transporteurs", "TFoKvListeComptesTiers", {t + "10"}, true},
        {"logistique.rapports-transporteurs", "TFoKvChoixRapport", {}, false},
        {"logistique.preventes", "TFoKvListeBonReservation", {}, true},
        {"logistique.planificateur-visites", "TFoPlanifprospectVente", {}, false},
    };
    // New parameters start on the user's current store; the article list shows every store.
    const TGUID magasin = TGUID::New();
    TInfoParamsSession session;
    session.Mag = [magasin] { return magasin; };
    SetInfoParamsSession(session);
    TScriptedPrompts prompts;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        const QString classe = QString::fromLatin1(c.classe);
        ASSERT_TRUE(RegistreActions().Executer(id));
        QList<TCustomInfoParams *> ouvertes = Ouvertes(classe);
        ASSERT_EQ(ouvertes.size(), 1);
        // Both lists are sorted because the order in which a command sets its fields does not
        // matter. Comparing them whole reports a missing field as well as an extra one.
        QStringList champs = c.champs;
        champs.sort();
        QStringList recus = dynamic_cast<TParamsEnregistres *>(ouvertes[0])->Texte();
        recus.sort();
        EXPECT_EQ(recus, champs);
        if (id == QLatin1String("acces.articles"))
            EXPECT_TRUE(ouvertes[0]->mag().IsEmpty());
        else
            EXPECT_EQ(ouvertes[0]->mag(), magasin);
        // The other commands must leave the record id empty.
        EXPECT_EQ(ouvertes[0]->Id(), id == QLatin1String("tresorerie.cheques-remis") ? cheques : TGUID());
        ASSERT_TRUE(RegistreActions().Executer(id));
        EXPECT_EQ(Ouvertes(classe).size(), 1) << "the open window is brought forward";
        Ctrl(true);
        ASSERT_TRUE(RegistreActions().Executer(id));
        Ctrl(false);
        // One window is left after the first two runs, so the count becomes 2 where Ctrl opens
        // another and stays at 1 elsewhere.
        EXPECT_EQ(Ouvertes(classe).size(), c.ctrl ? 2 : 1);
        // Several rows share a window class, such as TFoKvListeClient for acces.tiers and
        // logistique.transporteurs. A window left open would be reused by the later row or counted
        // with its own.
        FermerTout();
    }
    EXPECT_TRUE(prompts.Asked().isEmpty());

    // The accounts and the treasury are one list.
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("tresorerie.comptes")));
    // Ctrl is up here, so the second command must find the window opened by the first although it
    // is another action.
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("tresorerie.tresor")));
    EXPECT_EQ(NombreOuvertes(), 1);
}

TEST_F(ActionsDocumentsTest, FeaturesNotInThisVersionSayItAndOpenNothing) {
    for (const char *id : {"acces.reception", "tresorerie.effets"}) {
        SCOPED_TRACE(id);
        // Created anew for each command, so the single prompt expected can only come from that
        // one.
        TScriptedPrompts prompts;
        ASSERT_TRUE(RegistreActions().Executer(QString::fromLatin1(id)));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, NonMigree(TitreAction(id)));
        EXPECT_EQ(NombreOuvertes(), 0);
    }
}

TEST_F(ActionsDocumentsTest, ChequesToRemitShowTheAccountWhoseNumberSortsFirst) {
    {
        TScriptedPrompts prompts;
        // The exception is caught by hand so that its text can be compared; a normal return
        // reaches ADD_FAILURE. This part relies on SetUp having emptied the accounts.
        try {
            RegistreActions().Executer(QStringLiteral("tresorerie.cheques-remis"));
            ADD_FAILURE() << "no cheque account: refused";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Aucun compte de chèques à remettre n'est défini."));
        }
        EXPECT_EQ(NombreOuvertes(), 0);
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    // Each row rules out a wrong choice. "0001-banque" sorts before the others but is of kind 3,
    // and "B-512" is inserted before "A-511", so taking the first number of whatever kind, or the
    // first cheque account inserted, would give another id.
    Compte(3, QStringLiteral("0001-banque"));
    Compte(2, QStringLiteral("B-512"));
    const TGUID premier = Compte(2, QStringLiteral("A-511"));
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("tresorerie.cheques-remis")));
    const auto ouvertes = Ouvertes(QStringLiteral("TFoKvMvtBanque"));
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes[0]->Id(), premier);
    EXPECT_EQ(dynamic_cast<TParamsEnregistres *>(ouvertes[0])->Champs.value(QStringLiteral("filtre")).toInt(),
              6);
}

TEST_F(ActionsDocumentsTest, TheLinksListTakesItsOperationCodeFromTheFirstLinkType) {
    const TVelmorDefinitionAction &d =
        *RegistreActions().Definition(QStringLiteral("vente.liaisons-bl-factures"));
    // Only the first item of the list is converted: "9,12,13" gives 9, and "x,5" gives 0 because
    // "x" is not a number and the 5 after it is not tried.
    const struct {
        const char *types;
        int typeOper;
    } cas[] = {{"9,12,13", 9}, {"15", 15}, {"x,5", 0}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.types);
        OuvrirListeLiaisons(d, QString::fromLatin1(c.types), QStringLiteral("Liaisons"));
        const auto ouvertes = Ouvertes(QStringLiteral("TFoKvListeBLFact"));
        ASSERT_EQ(ouvertes.size(), 1);
        // Compared as an optional, so the 0 of "x,5" must really have been set; an absent code
        // would not be equal to it.
        EXPECT_EQ(ouvertes[0]->TypeOper(), std::optional<int32_t>(c.typeOper));
        EXPECT_EQ(dynamic_cast<TParamsEnregistres *>(ouvertes[0])->Champs.value(QStringLiteral("TypeLiens")),
                  QString::fromLatin1(c.types))
            << "the whole list is kept";
        FermerTout();
    }
}

TEST_F(ActionsDocumentsTest, TheRibbonsSubMenusRunTheseHandlers) {
    // target() finds the function only when the handler was stored as a plain function pointer of
    // exactly this type. A lambda wrapped around the same method would not match, so the handlers
    // must be assigned directly.
    const TMenusCategoriesHandlers &h = MenusCategoriesHandlers();
    EXPECT_EQ(*h.NouveauDocument.target<void (*)(QObject *)>(), &TVelmorMenusDocuments::NouveauDocument);
    EXPECT_EQ(*h.NouvelArticle.target<void (*)(QObject *)>(), &TVelmorMenusDocuments::NouvelArticle);
    EXPECT_EQ(*h.NouveauTiers.target<void (*)(QObject *)>(), &TVelmorMenusDocuments::NouveauTiers);
    EXPECT_EQ(*h.OuvrirRapport.target<void (*)(QObject *)>(), &TVelmorMenusDocuments::OuvrirRapport);
}

// A new article or third party opens its record on the clicked category, or on none for a sender
// without one; without the record's area, the notice that it is coming.
TEST_F(ActionsDocumentsTest, NewArticlesAndThirdPartiesOpenTheirRecordOnTheClickedCategory) {
    const TGUID categorie = TGUID::New();
    // Declared before the buttons, so it is destroyed after them.
    TBarManager manager(&main);
    TBarButton avecCategorie(&manager, QStringLiteral("Matières premières"));
    avecCategorie.SetData(TGUIDItem(categorie));
    TBarButton sansDonnee(&manager, QStringLiteral("Rien"));
    // Each row pairs a handler with a pointer to the service member it calls, which lets one loop
    // set, clear and observe either service.
    const struct {
        const char *nom;
        void (*handler)(QObject *);
        std::function<TGUID(const TGUID &)> TServicesCommandes::*service;
        const char *fonction;
    } cas[] = {
        {"article", TVelmorMenusDocuments::NouvelArticle, &TServicesCommandes::FicheArticleNouveau,
         "Nouvel article"},
        {"tiers", TVelmorMenusDocuments::NouveauTiers, &TServicesCommandes::FicheTiersNouveau,
         "Nouveau tiers"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // An empty service stands for a record's area that is not installed; the handler must then
        // say so instead of calling it.
        ServicesCommandes().*c.service = nullptr;
        {
            TScriptedPrompts prompts;
            c.handler(&avecCategorie);
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Text, NonMigree(QString::fromUtf8(c.fonction)));
        }
        QList<TGUID> appels;
        ServicesCommandes().*c.service = [&](const TGUID &ACategorie) {
            appels << ACategorie;
            return TGUID::New();
        };
        TScriptedPrompts prompts;
        c.handler(&avecCategorie);
        c.handler(&sansDonnee);
        c.handler(&main);
        // The three calls in order: the button's category, then an empty id for the button without
        // data, then an empty id for the main window, which is not a button at all.
        EXPECT_EQ(appels, (QList<TGUID>{categorie, TGUID(), TGUID()}));
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
}

TEST_F(ActionsDocumentsTest, AReportEntryRunsItsModelAndAnyOtherSenderIsAFault) {
    TMoteurEnregistre moteur;
    // Declared after the engine, so it is destroyed before the engine it points to.
    TInstallation<IRapportMoteur, InstallerRapportMoteur> installe(&moteur);
    const TGUID modele = TGUID::New();
    TBarManager manager(&main);
    TBarButton entree(&manager, QStringLiteral("Ventes par client"));
    entree.SetData(TGUIDItem(modele));
    TBarButton sansDonnee(&manager, QStringLiteral("Rien"));
    TVelmorMenusDocuments::OuvrirRapport(&entree);
    // A bar button without data is accepted and runs nothing, while the QAction below raises
    // EInvalidCast. The handlers of new records are more lenient and take a foreign sender as
    // having no category.
    TVelmorMenusDocuments::OuvrirRapport(&sansDonnee);
    EXPECT_EQ(moteur.Executes, QList<TGUID>{modele});
    QAction entreeDeMenu(QStringLiteral("Ventes"));
    EXPECT_THROW(TVelmorMenusDocuments::OuvrirRapport(&entreeDeMenu), EInvalidCast);
    EXPECT_EQ(moteur.Executes.size(), 1);

    // Once the reports area installs its parameter window, the entry opens it instead.
    QList<TGUID> ouverts;
    // The starting "?" makes the final check meaningful: the list ends up empty only if the window
    // was called with a pointer to an empty list. A null pointer would leave "aucune", and no call
    // would leave "?".
    QStringList lignes{QStringLiteral("?")};
    const TOuvertureRapport avant =
        InstallerOuvertureRapport([&](const TGUID &AId, const QStringList *AListe) {
            ouverts << AId;
            lignes = AListe ? *AListe : QStringList{QStringLiteral("aucune")};
        });
    TVelmorMenusDocuments::OuvrirRapport(&entree);
    // The former opener is put back before the checks, because the lambda refers to local
    // variables of this test.
    InstallerOuvertureRapport(avant);
    EXPECT_EQ(ouverts, QList<TGUID>{modele});
    EXPECT_TRUE(lignes.isEmpty());
    // Still the one run from before: with the opener installed, the engine is not called as well.
    EXPECT_EQ(moteur.Executes.size(), 1);
}

// The message by which a new document of an unknown category is refused: it names the category
// that reached the document registry.
QString CategorieInconnue(const TGUID &ACategorie) {
    return QStringLiteral("Le codecat du document non trouvé : ") + GUIDToString(ACategorie);
}

// What a call did: the message it raised, "" when it raised nothing.
template <class F> QString Refus(F &&AAppel) {
    // Only the framework's Exception is turned into text; another kind of exception goes through
    // and fails the test.
    try {
        AAppel();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// The categories used here have no row in the dossier, so a request that reaches the document
// registry is refused with a message naming its category. That message shows which id was passed
// without needing an editor. An empty result means that the handler stopped before asking.
TEST_F(ActionsDocumentsTest, ANewDocumentTakesItsCategoryFromTheClickedEntry) {
    const TGUID categorie = TGUID::New();
    TBarManager manager(&main);
    TBarButton bouton(&manager, QStringLiteral("Facture"));
    bouton.SetData(TGUIDItem(categorie));
    TBarButton sansDonnee(&manager, QStringLiteral("Rien"));
    TBarButton autreDonnee(&manager, QStringLiteral("Texte"));
    // The text of a valid id is not enough: the button's data must be a TGUIDItem, so this one
    // counts as having no category.
    autreDonnee.SetData(GuidToText(categorie));
    QAction entree(QStringLiteral("Facture"));
    // A pop-up entry has no such data and carries its category as text in the hint, which the
    // handler has to parse; a hint that cannot be read as an id gives no category.
    entree.setToolTip(GUIDToString(categorie));
    QAction entreeSansCategorie(QStringLiteral("Facture"));
    entreeSansCategorie.setToolTip(QStringLiteral("pas un identifiant"));
    const struct {
        const char *nom;
        QObject *sender;
        bool nouveau;
    } cas[] = {
        {"ribbon button with its category", &bouton, true},
        {"pop-up entry whose hint is the category", &entree, true},
        {"ribbon button without data", &sansDonnee, false},
        {"ribbon button with other data", &autreDonnee, false},
        {"pop-up entry whose hint is not an id", &entreeSansCategorie, false},
        {"another component", &main, false},
        {"no sender", nullptr, false},
    };
    TScriptedPrompts prompts;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Refus([&] { TVelmorMenusDocuments::NouveauDocument(c.sender); }),
                  c.nouveau ? CategorieInconnue(categorie) : QString());
    }
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "nothing is said without category";
    EXPECT_EQ(NombreOuvertes(), 0);
}

TEST_F(ActionsDocumentsTest, ANewTreasuryOperationIsOnTheOnlyAccountOrOnTheOneChosenByItsNumber) {
    const char *const caisse = "tresorerie.operation-caisse";
    const char *const banque = "tresorerie.operation-banque";
    // Answers the refusal text, so an empty string means the command ended without asking for a
    // document.
    auto executer = [](const char *AId) {
        return Refus([AId] { RegistreActions().Executer(QString::fromLatin1(AId)); });
    };
    TScriptedPrompts prompts;
    // No account of the kind: nothing, and nothing said.
    EXPECT_EQ(executer(caisse), QString());
    EXPECT_EQ(executer(banque), QString());

    // One account: its category at once, without a menu.
    const TGUID catCaisse = TGUID::New();
    Compte(1, QStringLiteral("531000"), catCaisse);
    // An account of kind 2 belongs to neither command; if the cash command counted it, there would
    // be two accounts and a menu.
    Compte(2, QStringLiteral("511000"));
    // No menu is expected, but if one appeared it would be recorded and closed instead of blocking
    // the test.
    AuMenu([](QMenu *m) { m->close(); });
    EXPECT_EQ(executer(caisse), CategorieInconnue(catCaisse));
    // The timer has not fired yet if no menu ran an event loop. Letting it fire here, with no
    // pop-up open, keeps it from acting on the menu of the next step.
    QCoreApplication::processEvents();
    EXPECT_TRUE(entreesMenu.isEmpty());

    // Three accounts: a menu of their numbers; closed, nothing opens.
    const TGUID catBanque[] = {TGUID::New(), TGUID::New(), TGUID::New()};
    Compte(3, QStringLiteral("BDL 001"), catBanque[0]);
    Compte(3, QStringLiteral("CPA 002"), catBanque[1]);
    Compte(3, QStringLiteral("BNA 003"), catBanque[2]);
    AuMenu([](QMenu *m) { m->close(); });
    EXPECT_EQ(executer(banque), QString());
    QStringList numeros = entreesMenu;
    // Sorted because the test does not fix the order of the entries in the menu.
    numeros.sort();
    EXPECT_EQ(numeros,
              (QStringList{QStringLiteral("BDL 001"), QStringLiteral("BNA 003"), QStringLiteral("CPA 002")}));

    // The entry clicked gives the category.
    entreesMenu.clear();
    // Triggering an entry from code does not hide the menu, so it is closed afterwards to let the
    // command go on.
    AuMenu([](QMenu *m) {
        for (QAction *a : m->actions())
            if (a->text() == QLatin1String("CPA 002"))
                a->trigger();
        m->close();
    });
    // "CPA 002" is the second account inserted, hence the category at index 1.
    EXPECT_EQ(executer(banque), CategorieInconnue(catBanque[1]));
    EXPECT_EQ(entreesMenu.size(), 3);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The whole way: the only cash account's category opens its editor on a new operation, for the
// third party chosen in the list of third parties.
TEST_F(ActionsDocumentsTest, ANewCashOperationOpensTheEditorOfTheAccountsCategory) {
    const TGUID categorie = TGUID::New(), catClient = TGUID::New(), client = TGUID::New();
    // The catfacture row makes the category known, with the type the test editor is registered
    // for; the other two rows provide the third party to choose. The three ids are replaced in one
    // call to arg(), and %2 is used twice, to link the client to its category.
    db->ExecuteDirect(
        QStringLiteral(
            "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'Mouvements de caisse', 18);"
            "INSERT INTO catclient (id, categorie, typex) VALUES ('%2', 'Clients', 1);"
            "INSERT INTO client (id, raisonsociale, typex, codecat_id) VALUES ('%3', 'ALI', 1, '%2');")
            .arg(GuidToText(categorie), GuidToText(catClient), GuidToText(client)));
    Compte(1, QStringLiteral("531000"), categorie);
    // Set up before the command because the list of third parties is answered as a dialog while
    // the command runs. Writing the id and then mrOk does what a user does by picking a row and
    // confirming.
    RepondreAuDialogue([&](TFoBase *d) {
        d->InfoParams()->SetId(client);
        d->SetModalResult(mrOk);
    });
    TScriptedPrompts prompts;
    ASSERT_TRUE(RegistreActions().Executer(QStringLiteral("tresorerie.operation-caisse")));
    const auto ouvertes = Ouvertes(QStringLiteral("TFoEditeurTresorerie"));
    ASSERT_EQ(ouvertes.size(), 1);
    // The recorded parameters must be those of a document, because the checks below read the
    // new-document flag, the category taken from the account and the third party taken from the
    // dialog.
    const auto *p = dynamic_cast<TDocInfoParams *>(ouvertes[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsNewDoc());
    EXPECT_EQ(p->CodeCat(), categorie);
    EXPECT_EQ(p->CodeCli(), client);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

} // namespace
