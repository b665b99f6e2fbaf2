// The action registry: loading the catalogue, handlers, rights, the refusal message, and the
// binding of bar items of windows and frames to their actions.
#include "shell/ActionsRegistry.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "shell/VelmorAction.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QWidget>

namespace {

// Frames as the binding sees them: a base frame and a frame derived from it. Inside an unnamed
// namespace they never meet the real classes at link time.
class TFrBase : public QWidget {
    Q_OBJECT
};
// The links below are keyed by class name, so "TFrTest.btDocs" depends on this name and
// "TFrBase.btExport" on this inheritance. Q_OBJECT matters in each class: without it metaObject()
// reports the name of the parent.
class TFrTest : public TFrBase {
    Q_OBJECT
};
// A list frame of the real catalogue and a frame derived from it.
class TFrBasekvSqlGrid : public QWidget {
    Q_OBJECT
};
// The list frame test places its ExportCsv button on this derived class, so the link has to be
// found by way of the parent's name.
class TFrKvListeDemo : public TFrBasekvSqlGrid {
    Q_OBJECT
};
// The class name has to match the one used by the program's own catalogue, because the accounting
// test binds btCompta buttons on it through the real links.
class TMainFactForm : public QWidget {
    Q_OBJECT
};

// Several entries exist for one case each. compta.balance borrows the right of compta.consulter,
// exporter has an empty libelle, btInconnu points to an id that no action defines, and btModifier
// is linked on both the base and the derived frame with different actions. vente.documents is
// linked twice, once for a button and once for a sub-menu. Changing an entry therefore touches
// more than one test, above all the list of ids expected from DefinitionsLiees.
const char *const Catalogue = R"({
  "version": 1,
  "actions": {
    "vente.documents": {"libelle": "Liste doc ventes", "titre": "Documents de vente",
                        "description": "Liste des documents de vente.", "image": 386, "aide": "vente.documents",
                        "categorie": "Vente > Document ventes"},
    "compta.consulter": {"libelle": "Pièces", "titre": "Consulter les pièces", "description": "Consulte."},
    "compta.balance": {"libelle": "Balance", "titre": "Consulter la balance", "description": "Balance.",
                       "droit": "compta.consulter"},
    "modifier": {"libelle": "Modifier", "titre": "Modifier", "description": "Modifie l'élément."},
    "exporter": {"libelle": "", "titre": "Exporter vers CSV", "description": "Exporte."},
    "basculer": {"libelle": "Bascule", "titre": "Basculer", "description": "Bascule."}
  },
  "liaisons": {
    "TFrTest.btDocs": {"action": "vente.documents"},
    "TFrTest.btBalance": {"action": "compta.balance"},
    "TFrTest.btModifier": {"action": "modifier", "description": "Ouvrir la fiche."},
    "TFrBase.btModifier": {"action": "compta.consulter"},
    "TFrBase.btExport": {"action": "exporter"},
    "TFrTest.btInconnu": {"action": "nexiste.pas"},
    "TFrTest.btCoche": {"action": "basculer"},
    "TFrTest.btMenu": {"action": "vente.documents"}
  }
})";

// Gives each test a fresh registry over the small catalogue, with no handler registered, so a test
// adds just the handlers it needs and cannot clash with the program's shared registry.
class RegistreTest : public ::testing::Test {
protected:
    // The callback reads Interdits at the time of each check, so a test can forbid or restore a
    // right after registering handlers or binding a frame. A right that is not listed is granted.
    void SetUp() override {
        Registre.SetAutorisation([this](const QString &droit) { return !Interdits.contains(droit); });
    }

    TVelmorRegistreActions Registre{QByteArray(Catalogue)};
    QStringList Interdits;
    TScriptedPrompts FPrompts; // the registry's messages, each answered OK
    // This reference must stay below FPrompts, since members are initialised in declaration order.
    // It shows the prompts as they accumulate, so tests read it after the call without fetching it
    // again.
    const QList<TPromptRequest> &Messages = FPrompts.Asked();
};

// ---------------------------------------------------------------- loading

TEST(RegistreChargement, BadCatalogueTextsGiveAnEmptyCatalogue) {
    // Three of these texts do not parse (empty, plain words, cut short) and two parse to something
    // other than an object at the root. Both kinds end as an empty catalogue and not as an
    // exception.
    for (const char *texte : {"", "pas du json", "[1, 2]", "\"texte\"", "{\"actions\": "}) {
        TVelmorRegistreActions r{QByteArray(texte)};
        EXPECT_TRUE(r.Definitions().empty()) << texte;
        EXPECT_TRUE(r.Liaisons().isEmpty()) << texte;
    }
}

// The root is a valid object here, which is the difference from the previous test: a part of the
// wrong type inside it is an error. The cases are "actions" as an array, one action as a number,
// "liaisons" as a string and one link as an array.
TEST(RegistreChargement, PartsThatAreNotObjectsRaise) {
    for (const char *texte : {R"({"actions": []})", R"({"actions": {"a": 1}})", R"({"liaisons": "x"})",
                              R"({"liaisons": {"TFr.bt": ["a"]}})"}) {
        EXPECT_THROW(TVelmorRegistreActions r{QByteArray(texte)}, EInvalidCast) << texte;
    }
}

TEST(RegistreChargement, MembersTakeTheirDefaultsAndLaterIdsReplaceEarlierOnes) {
    // Each member of "A.B" has a type that is not accepted, so it falls back: a null libelle and
    // an array titre become empty, the image "12" is a string and gives -1, and the number 5 as
    // aide gives the id. By contrast 7.0 is a number and is read as image 7.
    TVelmorRegistreActions r{QByteArray(R"({"actions": {
        "A.B": {"libelle": null, "image": "12", "aide": 5, "titre": ["x"]},
        "x": {"titre": "premier"}, "c": {"titre": "C", "droit": ""}, "X": {"titre": "second", "image": 7.0}}})")};
    // Four entries give three definitions, since "x" and "X" are the same id once case is ignored.
    ASSERT_EQ(r.Definitions().size(), 3u);
    const TVelmorDefinitionAction *ab = r.Definition(QStringLiteral("a.b"));
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->Id(), QStringLiteral("A.B"));
    EXPECT_EQ(ab->Libelle(), QString());
    EXPECT_EQ(ab->Titre(), QString());
    EXPECT_EQ(ab->Image(), -1);
    EXPECT_EQ(ab->Aide(), QStringLiteral("A.B"));
    EXPECT_EQ(ab->Droit(), QStringLiteral("A.B"));
    const TVelmorDefinitionAction *x = r.Definition(QStringLiteral("x"));
    // The later entry in the text wins, with its own spelling. Order of the text matters here:
    // sorted by key, "X" would come before "x" and the result would be reversed.
    EXPECT_EQ(x->Id(), QStringLiteral("X"));
    EXPECT_EQ(x->Titre(), QStringLiteral("second"));
    EXPECT_EQ(x->Image(), 7);
    EXPECT_EQ(r.Definitions()[1].get(), x) << "the replacement keeps the earlier place";
    // An empty right name falls back on the id itself.
    r.SetAutorisation([](const QString &droit) { return droit != QLatin1String("c"); });
    EXPECT_FALSE(r.Autorisee(QStringLiteral("c")));
}

// The two totals describe the catalogue shipped with the program, so adding or removing an action
// or a link means changing them here as well.
TEST(RegistreChargement, TheProgramCatalogueLoadsOnFirstUse) {
    EXPECT_EQ(RegistreActions().Definitions().size(), 342u);
    EXPECT_EQ(RegistreActions().Liaisons().size(), 495);
    // Each call hands back the same object. Handlers registered while the program loads rely on
    // this to be found later.
    EXPECT_EQ(&RegistreActions(), &RegistreActions());
}

// ---------------------------------------------------------------- handlers and rights

TEST_F(RegistreTest, UnknownIdsCannotBeRegistered) {
    // A try block is used in place of EXPECT_THROW because the wording is checked too: the message
    // has to name the id that was asked for.
    try {
        Registre.Ajouter(QStringLiteral("vente.inconnue"), ExecutionNonMigree);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Erreur interne : l'action vente.inconnue est absente du catalogue des actions"));
    }
    EXPECT_THROW(Registre.AjouterPourBouton(QStringLiteral("x"), [](auto &, auto *) {}), Exception);
}

// A second handler of one kind for an id is a registration fault, whatever the case of the id,
// and the first one stays; a plain and a button handler may share an id.
TEST_F(RegistreTest, ASecondHandlerOfAnIdIsRefusedWithItsName) {
    int premier = 0;
    Registre.Ajouter(QStringLiteral("vente.documents"), [&](auto &) { ++premier; });
    Registre.AjouterPourBouton(QStringLiteral("exporter"), [](auto &, auto *) {});
    // The second row is the first id in another case, and must be refused like the first. The
    // message repeats the id as the caller wrote it, so "Vente.DOCUMENTS" is expected there
    // unchanged.
    const struct {
        const char *id;
        bool bouton;
    } cas[] = {{"vente.documents", false}, {"Vente.DOCUMENTS", false}, {"exporter", true}};
    for (const auto &c : cas) {
        const QString id = QString::fromLatin1(c.id);
        try {
            if (c.bouton)
                Registre.AjouterPourBouton(id, [](auto &, auto *) {});
            else
                Registre.Ajouter(id, ExecutionNonMigree);
            ADD_FAILURE() << c.id << ": no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erreur interne : l'action ") + id +
                                       QStringLiteral(" a déjà un exécutant enregistré"));
        }
    }
    // Running the action shows which handler survived: premier reaches 1 only if the refused
    // registrations did not replace the counting one.
    EXPECT_TRUE(Registre.Executer(QStringLiteral("vente.documents")));
    EXPECT_EQ(premier, 1) << "the first handler stays";
    EXPECT_TRUE(Messages.empty());
    // Plain and button handlers are kept apart, so this id can still take a button handler
    // although its plain one is set.
    EXPECT_NO_THROW(Registre.AjouterPourBouton(QStringLiteral("vente.documents"), [](auto &, auto *) {}));
}

// At load, a unit that registers an id another unit of the program already took stops the
// program with the id's name, whichever library happens to load last.
TEST(RegistreProgramme, AnIdRegisteredTwiceStopsTheProgramAtLoad) {
    // In this style the child process starts the test binary again and runs this test from the
    // beginning, so the registrations made at load happen in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks the premise first: if nothing had registered this id at load, the second registration
    // below would succeed and the death check would fail for a misleading reason.
    ASSERT_TRUE(RegistreActions().Executable(QStringLiteral("fenetres.cascade")));
    // The exception raised by the registration inside TInscription has to end the process with its
    // message on the error output. The pattern stops at "a d", just before the accented letter of
    // the message, so it does not depend on how that output encodes accents.
    EXPECT_DEATH(TInscription([] {
                     RegistreActions().Ajouter(QStringLiteral("fenetres.cascade"), ExecutionNonMigree);
                 }),
                 "Erreur interne .*l'action fenetres\\.cascade a d");
}

TEST_F(RegistreTest, LookupsIgnoreCase) {
    QString recu;
    // The handler receives the definition, so recu ends up with the catalogue's spelling of the id
    // and not with the "Vente.Documents" passed to Executer.
    Registre.Ajouter(QStringLiteral("vente.documents"),
                     [&](const TVelmorDefinitionAction &d) { recu = d.Id(); });
    EXPECT_NE(Registre.Definition(QStringLiteral("Vente.Documents")), nullptr);
    EXPECT_TRUE(Registre.Executable(QStringLiteral("VENTE.DOCUMENTS")));
    // QStringList::contains compares case by default. The refusal below therefore also shows that
    // the callback receives "vente.documents" and not the spelling used by the caller.
    Interdits << QStringLiteral("vente.documents");
    EXPECT_FALSE(Registre.Autorisee(QStringLiteral("Vente.Documents")));
    Interdits.clear();
    EXPECT_TRUE(Registre.Executer(QStringLiteral("Vente.Documents")));
    EXPECT_EQ(recu, QStringLiteral("vente.documents"));
}

TEST_F(RegistreTest, ExecuterChecksTheRightAndExplainsARefusal) {
    int appels = 0;
    Registre.Ajouter(QStringLiteral("compta.balance"), [&](auto &) { ++appels; });
    Registre.AjouterPourBouton(QStringLiteral("modifier"), [&](auto &, auto *) { ++appels; });

    // These three calls return false for want of a plain handler, and do so silently. A message is
    // kept for the case where the action could run but the right is missing.
    EXPECT_FALSE(Registre.Executer(QStringLiteral("vente.documents"))) << "no handler";
    EXPECT_FALSE(Registre.Executer(QStringLiteral("modifier"))) << "a button handler does not count";
    EXPECT_FALSE(Registre.Executer(QStringLiteral("nexiste.pas")));
    EXPECT_TRUE(Messages.isEmpty());

    // compta.balance names compta.consulter as its right, so forbidding that one refuses it. The
    // warning quotes the title of the action the user asked for, not the name of the right.
    Interdits << QStringLiteral("compta.consulter");
    EXPECT_FALSE(Registre.Executer(QStringLiteral("compta.balance")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(
        Messages[0].Text,
        QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit d'utiliser « Consulter la balance »."));
    EXPECT_EQ(appels, 0);

    // Forbidding the action's own id changes nothing once it names another right: the callback is
    // asked about compta.consulter, which is free again, and the handler runs.
    Interdits = QStringList{QStringLiteral("compta.balance")}; // the governing right decides
    EXPECT_TRUE(Registre.Executer(QStringLiteral("compta.balance")));
    EXPECT_EQ(appels, 1);
}

TEST_F(RegistreTest, WithoutAnAuthorisationEverythingIsAllowed) {
    // An empty callback switches the check off. Interdits is filled in but nobody reads it, and
    // even an id missing from the catalogue counts as allowed.
    Registre.SetAutorisation(nullptr);
    Interdits << QStringLiteral("compta.consulter");
    EXPECT_TRUE(Registre.Autorisee(QStringLiteral("compta.balance")));
    EXPECT_TRUE(Registre.Autorisee(QStringLiteral("nexiste.pas")));
}

// A main window whose ribbon gives access to everything except vente.documents, so one id can be
// made unavailable without touching its handler or its right.
class FenetreFactice : public IVelmorFenetrePrincipale {
public:
    void OuvrirDossier() override {}
    void FermerFenetres() override {}
    void RechargerMenus() override {}
    bool ActionAccessible(const QString &AId) override { return AId != QLatin1String("vente.documents"); }
};

// Takes the conditions away one at a time. vente.documents is available while no main window is
// set, modifier lacks a handler, compta.balance loses its right, and at last vente.documents is
// lost through the window alone.
TEST_F(RegistreTest, DisponibleNeedsAHandlerTheRightAndTheRibbon) {
    Registre.Ajouter(QStringLiteral("vente.documents"), ExecutionNonMigree);
    Registre.Ajouter(QStringLiteral("compta.balance"), ExecutionNonMigree);
    EXPECT_TRUE(Registre.Disponible(QStringLiteral("vente.documents")));
    EXPECT_FALSE(Registre.Disponible(QStringLiteral("modifier")));
    EXPECT_FALSE(Registre.Disponible(QStringLiteral("nexiste.pas")));
    Interdits << QStringLiteral("compta.consulter");
    EXPECT_FALSE(Registre.Disponible(QStringLiteral("compta.balance")));
    FenetreFactice fenetre;
    Registre.SetFenetrePrincipale(&fenetre);
    EXPECT_FALSE(Registre.Disponible(QStringLiteral("vente.documents")));
}

TEST_F(RegistreTest, ExecutionNonMigreeTellsTheTitle) {
    // Called directly with a definition, without going through Executer, so neither a registered
    // handler nor a right plays a part. The text is built from the title "Documents de vente", not
    // from the shorter libelle.
    ExecutionNonMigree(*Registre.Definition(QStringLiteral("vente.documents")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Kind, TPromptKind::Information);
    EXPECT_EQ(Messages[0].Text,
              QStringLiteral("La fonctionnalité \"Documents de vente\" est en cours de migration "
                             "vers VELMOR7 (PostgreSQL)."));
}

// Eight links give five ids: vente.documents is linked twice but listed once, btBalance counts as
// compta.consulter, which TFrBase.btModifier also names, and btInconnu leads nowhere.
TEST_F(RegistreTest, LinkedDefinitionsFollowTheirRights) {
    QStringList ids;
    for (const TVelmorDefinitionAction *d : Registre.DefinitionsLiees())
        ids << d->Id();
    // Sorting keeps the order in which the registry lists the definitions out of the check.
    ids.sort();
    // compta.balance is offered through the right that governs it; unknown actions are skipped.
    EXPECT_EQ(ids, (QStringList{"basculer", "compta.consulter", "exporter", "modifier", "vente.documents"}));
}

// ---------------------------------------------------------------- binding

class LiaisonTest : public RegistreTest {
protected:
    // The caption and hint contain the item's name and appear nowhere in the catalogue, so a test
    // can tell at once whether the binding replaced them.
    TBarButton *Bouton(const QString &nom) {
        auto *b = new TBarButton(Manager, nom);
        b->SetCaption(QStringLiteral("Légende ") + nom);
        b->SetHint(QStringLiteral("Astuce ") + nom);
        return b;
    }

    // Frame must be declared before Manager, whose initialiser passes the frame to the
    // constructor.
    TFrTest Frame;
    TBarManager *Manager = new TBarManager(&Frame);
};

TEST_F(LiaisonTest, LinkedButtonsTakeTheCatalogueTextsAndRunTheirHandler) {
    TBarItem *recuBouton = nullptr;
    int plain = 0;
    Registre.Ajouter(QStringLiteral("vente.documents"), [&](auto &) { ++plain; });
    Registre.AjouterPourBouton(QStringLiteral("exporter"), [&](auto &, TBarItem *b) { recuBouton = b; });
    TBarButton *docs = Bouton(QStringLiteral("btDocs"));
    // The shortcut is set before binding because the footer of the screen tip is composed from it:
    // Ctrl+D here becomes "Raccourci : Ctrl+D". An item without one gets just the help part, as
    // exporter shows below.
    docs->SetShortCut((Qt::CTRL | Qt::Key_D).toCombined());
    int ancienClic = 0;
    // This click is here to be displaced. With a handler registered for the action, the binding
    // clears OnClick, and ancienClic has to stay at 0.
    docs->OnClick = [&](QObject *) { ++ancienClic; };
    TBarButton *exporter = Bouton(QStringLiteral("btExport"));

    Registre.LierComposants(&Frame);

    auto *action = dynamic_cast<TVelmorAction *>(docs->Action());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(docs->Caption(), QStringLiteral("Liste doc ventes"));
    EXPECT_EQ(docs->Hint(), QStringLiteral("Liste des documents de vente."));
    EXPECT_EQ(docs->ShortCut(), (Qt::CTRL | Qt::Key_D).toCombined()) << "the shortcut survives the binding";
    EXPECT_EQ(action->HelpKeyword(), QStringLiteral("vente.documents"));
    EXPECT_EQ(action->Category(), QStringLiteral("Vente > Document ventes"));
    ASSERT_NE(docs->ScreenTip(), nullptr);
    EXPECT_EQ(docs->ScreenTip()->Header, QStringLiteral("Documents de vente"));
    EXPECT_EQ(docs->ScreenTip()->Description, QStringLiteral("Liste des documents de vente."));
    EXPECT_EQ(docs->ScreenTip()->Footer, QStringLiteral("Raccourci : Ctrl+D      F1 : aide"));
    EXPECT_FALSE(docs->OnClick) << "a handler takes the click over";
    // Triggers the Qt action behind the item, which goes through the bound TVelmorAction to the
    // registered handler. One trigger must count once, not once for the item and once for the
    // action.
    docs->QtAction()->trigger();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(ancienClic, 0);

    // Inherited through the base frame's link; an empty caption keeps the item's own.
    EXPECT_EQ(Registre.IdentifiantAction(exporter), QStringLiteral("exporter"));
    EXPECT_EQ(exporter->Caption(), QStringLiteral("Légende btExport"));
    EXPECT_EQ(exporter->ScreenTip()->Footer, QStringLiteral("F1 : aide"));
    exporter->QtAction()->trigger();
    // A button handler is told which item was clicked, which a plain handler is not.
    EXPECT_EQ(recuBouton, exporter);
}

// The two names fail for different reasons: btSansLien has no link at all, while btInconnu has a
// link to an id missing from the catalogue. Both must keep caption, hint and click.
TEST_F(LiaisonTest, ItemsWithoutAKnownActionStayAsTheyAre) {
    int clics = 0;
    for (const char *nom : {"btSansLien", "btInconnu"}) {
        TBarButton *b = Bouton(QString::fromLatin1(nom));
        b->OnClick = [&](QObject *) { ++clics; };
    }
    Registre.LierComposants(&Frame);
    for (const char *nom : {"btSansLien", "btInconnu"}) {
        TBarItem *b = Manager->ItemByName(QString::fromLatin1(nom));
        SCOPED_TRACE(nom);
        EXPECT_EQ(b->Action(), nullptr);
        EXPECT_EQ(b->Caption(), QStringLiteral("Légende ") + nom);
        EXPECT_EQ(b->Hint(), QStringLiteral("Astuce ") + nom);
        EXPECT_EQ(b->Visible(), ivAlways);
        EXPECT_EQ(b->ScreenTip(), nullptr);
        // An item without a known action has no right to check, so it counts as allowed.
        EXPECT_TRUE(Registre.BoutonAutorise(b));
        b->QtAction()->trigger();
    }
    EXPECT_EQ(clics, 2);
    // The identifier comes from the link alone, so it is returned even though no definition exists
    // for it. A null item gives an empty string.
    EXPECT_EQ(Registre.IdentifiantAction(Manager->ItemByName(QStringLiteral("btInconnu"))),
              QStringLiteral("nexiste.pas"));
    EXPECT_EQ(Registre.IdentifiantAction(nullptr), QString());
}

TEST_F(LiaisonTest, RefusedActionsHideTheirButtonsAndSilenceThem) {
    int appels = 0;
    Registre.Ajouter(QStringLiteral("compta.balance"), [&](auto &) { ++appels; });
    TBarButton *balance = Bouton(QStringLiteral("btBalance"));
    balance->SetShortCut((Qt::CTRL | Qt::Key_B).toCombined());
    // The right is withdrawn before binding, since the binding is the step that sets the item's
    // visibility.
    Interdits << QStringLiteral("compta.consulter");

    Registre.LierComposants(&Frame);

    EXPECT_EQ(balance->Visible(), ivNever);
    EXPECT_FALSE(balance->QtAction()->isVisible()) << "a hidden action's shortcut does nothing";
    // The action stays attached to the hidden button, so a call to Execute or Click still passes
    // through the rights check and is stopped there.
    ASSERT_NE(balance->Action(), nullptr) << "still bound";
    EXPECT_FALSE(Registre.BoutonAutorise(balance));
    EXPECT_FALSE(balance->Action()->Execute());
    balance->Click();
    EXPECT_EQ(appels, 0);
    // This differs from TVelmorRegistreActions::Executer, which warns the user about a missing
    // right.
    EXPECT_TRUE(Messages.isEmpty()) << "a refused click says nothing";
}

TEST_F(LiaisonTest, AButtonWithoutHandlerKeepsItsOwnClickOnce) {
    TBarButton *modifier = Bouton(QStringLiteral("btModifier"));
    int clics = 0;
    // imbrique starts as true so that finding false at the end proves the nested Execute really
    // ran and declined.
    bool imbriquer = false, imbrique = true;
    // The click can call the action that is running it. Without a guard against this, the action
    // would run the click, the click the action, and so on without end.
    modifier->OnClick = [&](QObject *) {
        ++clics;
        if (imbriquer)
            imbrique = modifier->Action()->Execute();
    };
    Registre.LierComposants(&Frame);

    // The derived frame's link wins over the base frame's, and its own hint is used.
    EXPECT_EQ(Registre.IdentifiantAction(modifier), QStringLiteral("modifier"));
    EXPECT_EQ(modifier->Hint(), QStringLiteral("Ouvrir la fiche."));
    ASSERT_NE(modifier->Action(), nullptr);
    ASSERT_TRUE(modifier->OnClick);

    // On this path the item's click runs without the action repeating it, which is why the count
    // is 1 and not 2.
    modifier->QtAction()->trigger(); // the item calls its own click directly
    EXPECT_EQ(clics, 1);
    imbriquer = true;
    // Traced through: Execute runs the click, clics becomes 2, the click calls Execute again, and
    // that inner call returns false without running the click a third time.
    EXPECT_TRUE(modifier->Action()->Execute()) << "executed from elsewhere it runs the item's click";
    EXPECT_EQ(clics, 2) << "once: the nested execution does nothing";
    EXPECT_FALSE(imbrique);
    // The right is withdrawn after binding, and Execute must still refuse: it is asked again at
    // each execution, not remembered from the time of binding.
    Interdits << QStringLiteral("modifier");
    EXPECT_FALSE(modifier->Action()->Execute());
    EXPECT_EQ(clics, 2);
}

TEST_F(LiaisonTest, CheckedButtonsKeepTheirClickUnlessAButtonHandlerIsRegistered) {
    TBarButton *coche = Bouton(QStringLiteral("btCoche"));
    // The style is set before LierComposants, which treats checked buttons apart: with no button
    // handler they take the catalogue texts but no action.
    coche->SetButtonStyle(bsChecked);
    int propre = 0;
    coche->OnClick = [&](QObject *) { ++propre; };
    Registre.LierComposants(&Frame);
    EXPECT_EQ(coche->Action(), nullptr);
    EXPECT_EQ(coche->Caption(), QStringLiteral("Bascule"));
    coche->QtAction()->trigger();
    EXPECT_EQ(propre, 1);
    // The button still toggles by itself after the binding, and its own click ran once.
    EXPECT_TRUE(coche->Down());

    // A second frame is needed because the first is already bound, and binding it again would not
    // pick up the button handler registered below.
    TFrTest autre;
    auto *manager = new TBarManager(&autre);
    auto *coche2 = new TBarButton(manager, QStringLiteral("btCoche"));
    coche2->SetButtonStyle(bsChecked);
    coche2->OnClick = [&](QObject *) { ++propre; };
    std::vector<bool> etats;
    // The handler records the state it sees. The expected true means that the button has already
    // toggled when the handler is called, so a handler can read Down() as the new state.
    Registre.AjouterPourBouton(QStringLiteral("basculer"), [&](auto &, TBarItem *b) {
        etats.push_back(static_cast<TBarButton *>(b)->Down());
    });
    Registre.LierComposants(&autre);
    coche2->QtAction()->trigger();
    EXPECT_EQ(etats, std::vector<bool>{true});
    // Still 1 from the first frame: on the second, the registered button handler replaces the
    // button's own click.
    EXPECT_EQ(propre, 1);
    Interdits << QStringLiteral("basculer");
    coche2->QtAction()->trigger();
    EXPECT_EQ(etats.size(), 1u) << "refused: nothing happens";
}

TEST_F(LiaisonTest, BindingTwiceBindsNothingAgainAndTipsAreShared) {
    Registre.Ajouter(QStringLiteral("vente.documents"), ExecutionNonMigree);
    TBarButton *docs = Bouton(QStringLiteral("btDocs"));
    auto *menu = new TBarSubItem(Manager, QStringLiteral("btMenu"));
    Registre.LierComposants(&Frame);
    // The pointer is kept to compare identity: a second binding must leave the same action object
    // in place, not an equal new one.
    TBarAction *premiere = docs->Action();
    ASSERT_NE(premiere, nullptr);
    ASSERT_NE(menu->Action(), nullptr) << "sub-menus are bound too";
    Registre.LierComposants(&Frame);
    EXPECT_EQ(docs->Action(), premiere);

    TFrTest autre;
    auto *manager = new TBarManager(&autre);
    auto *docs2 = new TBarButton(manager, QStringLiteral("btDocs"));
    auto *docs3 = new TBarButton(manager, QStringLiteral("btDocs"));
    // The upper-case name must still find the link of btDocs, so item names are matched without
    // regard to case. The F5 shortcut then gives this item a tip of its own, because the footer
    // differs.
    docs3->setObjectName(QStringLiteral("BTDOCS"));
    docs3->SetShortCut(int(Qt::Key_F5));
    Registre.LierComposants(&autre);
    // The two pointers are equal although the buttons sit on different frames, so a tip belongs to
    // the registry's link and shortcut rather than to one item. Changing the tip through one
    // button would change it for the other.
    EXPECT_EQ(docs2->ScreenTip(), docs->ScreenTip()) << "same link, same shortcut: one tip";
    EXPECT_NE(docs3->ScreenTip(), docs->ScreenTip());
    EXPECT_EQ(docs3->ScreenTip()->Footer, QStringLiteral("Raccourci : F5      F1 : aide"));
}

TEST_F(LiaisonTest, TheCatalogueImageIsUsedOnlyWithTheMainImageLists) {
    // Plain objects are enough, since the registry only has to tell whether a manager's image list
    // is one of the main ones. An image index means nothing outside the list it was made for.
    QObject principale, autre;
    Registre.SetListesImagesPrincipales({&principale});
    TBarButton *docs = Bouton(QStringLiteral("btDocs"));
    docs->SetImageIndex(4);
    Manager->SetLargeImages(&autre);
    Registre.LierComposants(&Frame);
    EXPECT_EQ(docs->ImageIndex(), 4);

    TFrTest f2;
    auto *m2 = new TBarManager(&f2);
    // Same button and same starting index as above; with the main list set, the catalogue's 386
    // replaces 4 for both the small and the large image.
    m2->SetLargeImages(&principale);
    auto *d2 = new TBarButton(m2, QStringLiteral("btDocs"));
    d2->SetImageIndex(4);
    Registre.LierComposants(&f2);
    EXPECT_EQ(d2->ImageIndex(), 386);
    EXPECT_EQ(d2->LargeImageIndex(), 386);
}

// ---------------------------------------------------------------- the program's catalogue

TEST(RegistreProgramme, ListFramesShareTheBaseFrameLinks) {
    // Built without a text, the registry takes the program's catalogue. It is separate from the
    // shared RegistreActions(), so the handler added here neither meets nor leaves a registration
    // there.
    TVelmorRegistreActions registre;
    TBarItem *recu = nullptr;
    registre.AjouterPourBouton(QStringLiteral("commun.exporter-csv"), [&](auto &, TBarItem *b) { recu = b; });
    TFrKvListeDemo frame;
    auto *manager = new TBarManager(&frame);
    auto *export_ = new TBarButton(manager, QStringLiteral("ExportCsv"));
    registre.LierComposants(&frame);
    // Caption and tip header come from two fields, libelle and titre, which is why "csv" and "CSV"
    // differ.
    EXPECT_EQ(export_->Caption(), QStringLiteral("Exporter vers csv"));
    ASSERT_NE(export_->ScreenTip(), nullptr);
    EXPECT_EQ(export_->ScreenTip()->Header, QStringLiteral("Exporter vers CSV"));
    export_->QtAction()->trigger();
    EXPECT_EQ(recu, export_);
}

TEST(RegistreProgramme, ForbiddingTheAccountingRightHidesItsButtons) {
    TVelmorRegistreActions registre;
    // One right is refused and the others granted, so a button that disappears has to be governed
    // by comptabilite.consulter.
    registre.SetAutorisation(
        [](const QString &droit) { return droit != QLatin1String("comptabilite.consulter"); });
    TMainFactForm fenetre;
    auto *manager = new TBarManager(&fenetre);
    // Buttons whose action depends on the consulting right, either as its own id or through its
    // "droit". Giving one of them another right in the catalogue means moving it to the list
    // below.
    const QStringList gouvernes{"btComptaConsulter",         "btComptaBalance",         "btComptaCloture",
                                "btComptaDiagnostic",        "btComptaEtatsFinanciers", "btComptaExport",
                                "btComptaGrandLivre",        "btComptaImmobilisations", "btComptaJournaux",
                                "btComptaProdRapprochement", "btComptaRapprochement",   "btComptaTvaG50"};
    // These accounting buttons have to stay visible, which shows that the refusal follows the
    // right of each action and not the "btCompta" prefix.
    const QStringList libres{"btComptaGenerer", "btComptaValider", "btComptaLettrage",
                             "btComptaAnalytBalance"};
    for (const QString &nom : gouvernes + libres)
        new TBarLargeButton(manager, nom);
    registre.LierComposants(&fenetre);
    for (const QString &nom : gouvernes)
        EXPECT_EQ(manager->ItemByName(nom)->Visible(), ivNever) << nom.toStdString();
    for (const QString &nom : libres)
        EXPECT_EQ(manager->ItemByName(nom)->Visible(), ivAlways) << nom.toStdString();
}

} // namespace

#include "ActionsRegistryTest.moc"
