// The element editor's dialog offscreen, on a catalogue and a renderer engine of the test: the
// indicator tree and its search, the first and later choices, what the controls show and hide, the
// change handlers driven through the controls, the preview on its delay, "Valider" refused
// without an indicator, confirming and cancelling through ModifierElementTableauBord.

#include "dashboards/editors/KvTdbElement.h"

#include "dashboards/render/TdbRendu.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QtWidgets/QListWidget>
#include <cmath>

namespace {

// A timer without a clock: the test decides when the delay ends, so nothing here waits or depends
// on the machine's speed.
class TMinuterieEditeurTest final : public ITdbMinuterieApercu {
public:
    // Starting a timer that already runs counts as well, which lets a test see that each change
    // restarts the delay.
    void Demarrer(int AMs) override {
        FActive = true;
        Delai = AMs;
        ++Demarrages;
    }
    void Arreter() override { FActive = false; }
    bool Active() const override { return FActive; }
    // Leaves the timer active: stopping it is up to the handler, as the first test checks. The
    // ASSERT leaves only this method, the calling test goes on.
    void Declencher() {
        ASSERT_TRUE(FActive);
        OnTimer();
    }
    int Delai = 0;
    int Demarrages = 0;

private:
    bool FActive = false;
};

struct TDemandeEditeurTest {
    QString Source;
    TTdbParametres Parametres;
};

// The catalogue (or its read error), the renderer's look-ups and engine (requests kept), the timer.
class TServicesEditeurTest final : public ITdbServicesElement, public ITdbServicesRendu {
public:
    // A non-empty Erreur stands for a catalogue that cannot be read. It has to be set before the
    // window opens.
    QList<TTdbSource> ChargerSources() override {
        if (!Erreur.isEmpty())
            throw Exception(Erreur);
        return Sources;
    }
    // The same object serves both interfaces, so the preview's renderer also ends up in
    // LancerCalcul below.
    ITdbServicesRendu *ServicesRendu() override { return this; }
    // The editor owns the timer; Minuterie is only a view of it and must not be used once the
    // window is deleted.
    std::unique_ptr<ITdbMinuterieApercu> CreerMinuterie() override {
        auto m = std::make_unique<TMinuterieEditeurTest>();
        Minuterie = m.get();
        return m;
    }
    // Codes are matched in any case; ASource is left as it was when nothing is found.
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        for (const TTdbSource &s : Sources)
            if (s.Code.compare(ACode, Qt::CaseInsensitive) == 0) {
                ASource = s;
                return true;
            }
        return false;
    }
    // Keeps the request and drops the completion callback, so a calculation never ends here. The
    // preview tests can therefore check what was asked and how the element is set up, not a
    // displayed figure.
    ITdbCalculPtr LancerCalcul(const TTdbSource &ASource, const TTdbParametres &AParams,
                               TTdbFinCalcul) override {
        Demandes.push_back({ASource.Code, AParams});
        return std::make_shared<TTdbCalcul>();
    }

    QList<TTdbSource> Sources;
    QString Erreur;
    std::vector<TDemandeEditeurTest> Demandes;
    TMinuterieEditeurTest *Minuterie = nullptr;
};

// Title, description and function name all derive from the code, so the tests can name an
// indicator as "Indicateur " plus its code. Without AColonnes the source gets two measures of
// different formats and one comparison column; the change of format matters to the threshold
// tests.
TTdbSource SourceEditeurTest(const char *ACode, const char *ADomaine, const char *AParametres,
                             const char *AColonnes = nullptr) {
    TTdbSource s;
    s.Code = QLatin1String(ACode);
    s.Fonction = QStringLiteral("tdb_") + s.Code;
    s.Domaine = QString::fromUtf8(ADomaine);
    s.Titre = QStringLiteral("Indicateur ") + s.Code;
    s.Description = QStringLiteral("Description de ") + s.Code;
    s.Colonnes = LireColonnes(
        AColonnes ? QString::fromUtf8(AColonnes)
                  : QStringLiteral(
                        R"([{"nom":"libelle"},)"
                        R"({"nom":"ca","titre":"CA HT","role":"mesure","format":"montant","plusMieux":true},)"
                        R"({"nom":"comparaison","role":"comparaison","format":"montant"},)"
                        R"({"nom":"nb","titre":"Nombre","role":"mesure","format":"nombre"}])"));
    LireParametresSource(QString::fromUtf8(AParametres), s);
    return s;
}

class KvTdbElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "ventes" and "marge" share a domain but are not neighbours, so the tree must group them
        // under a single node and keep the domains in order of first appearance.
        Services.Sources = {
            SourceEditeurTest("ventes", "Ventes",
                              R"({"axes":["total","mois","client","famille"],"top":true,"comparaison":true,)"
                              R"("objectifs":["ca"],"explorer":["documents","fiche"]})"),
            SourceEditeurTest("solde", "Trésorerie", R"({"axes":["total"],"etat":true})",
                              R"([{"nom":"solde","role":"mesure","format":"montant"}])"),
            SourceEditeurTest("achats", "Achats", R"({"axes":["mois","fournisseur"]})"),
            SourceEditeurTest("marge", "Ventes", R"({"axes":["mois","client"],"explorer":["fiche"]})"),
        };
        // A period that a request can be recognised by: the preview test looks for it to see that
        // the dashboard's filters arrived.
        Global.Periode = tpAnnee;
    }
    // The window is deleted here, before the fixture's members are destroyed, because it still
    // refers to the services installed through them.
    void TearDown() override {
        if (Fenetre)
            delete Fenetre;
    }

    // ANouveau tells an element being added from one being changed; it decides the window title
    // and whether the first choice of an indicator sets the width.
    TFrKvTdbElement *Ouvrir(const TTdbElement &AElement, bool ANouveau) {
        TTdbElementInfoParams p;
        p.Element = AElement;
        p.Global = Global;
        p.ComparaisonTableau = tcPrecedente;
        p.Nouveau = ANouveau;
        Fenetre =
            TFoBase::Create<TFoKvTdbElement>(nullptr, &p, true, InfoParamsClassOf<TTdbElementInfoParams>());
        return Fenetre->ElementFrame();
    }
    // Focuses the tree node showing that text, as a click does.
    static bool Choisir(TFrKvTdbElement *F, const QString &ATexte) {
        // Walks domains and indicators alike and keeps the first match; no match returns false,
        // which the callers assert.
        TKvTreeNode *trouve = nullptr;
        F->Arbre()->ForEachNode([&](TKvTreeNode *n) {
            if (!trouve && n->text(0) == ATexte)
                trouve = n;
        });
        if (!trouve)
            return false;
        F->Arbre()->SetFocusedNode(trouve);
        return true;
    }
    // Sums up the tree as "domain/number of indicators", such as "Ventes/2", so that one
    // comparison covers order, grouping and count.
    static QStringList Racines(TFrKvTdbElement *F) {
        QStringList r;
        for (int i = 0; i < F->Arbre()->RootCount(); ++i)
            r << F->Arbre()->Root(i)->text(0) + QLatin1Char('/') +
                     QString::number(F->Arbre()->Root(i)->childCount());
        return r;
    }
    // Visibility is asked of the layout item holding the control, since the editor hides the item
    // together with its caption.
    static bool Visible(TFrKvTdbElement *F, QWidget *AControle) { return F->ItemDe(AControle)->Visible(); }
    // Picks by the displayed text, so a missing choice fails with its name. The ASSERT returns
    // from this helper only, before an index of -1 could be set.
    static void ChoisirItem(TKvComboBox *ACombo, const QString &ATexte) {
        const int i = ACombo->findText(ATexte);
        ASSERT_GE(i, 0) << ATexte.toStdString();
        ACombo->SetItemIndex(i);
    }

    // Declared before Installation, which takes its address. Members are destroyed in reverse
    // order, so the installation goes while the services still exist.
    TServicesEditeurTest Services;
    TInstallation<ITdbServicesElement, InstallerServicesElementTdb> Installation{&Services};
    TErreursEnregistrees Erreurs;
    TTdbParametres Global;
    TFoKvTdbElement *Fenetre = nullptr;
};

} // namespace

TEST_F(KvTdbElementTest, ANewElementStartsWithoutIndicatorAndRefusesToBeConfirmed) {
    TFrKvTdbElement *f = Ouvrir(TTdbElement(), true);
    EXPECT_EQ(Fenetre->windowTitle(), QStringLiteral("Ajouter un élément au tableau de bord"));
    EXPECT_FALSE(f->AvecSource());
    // Four sources give three roots, as "marge" joins "ventes" under the first one.
    EXPECT_EQ(Racines(f), (QStringList{"Ventes/2", "Trésorerie/1", "Achats/1"}));
    EXPECT_EQ(f->LblDescription()->Caption(), QStringLiteral("Choisissez un indicateur dans la liste."));
    EXPECT_FALSE(Visible(f, f->CbMesure()));
    // The whole group around the visual is disabled, not just the combo box, as long as no
    // indicator is chosen.
    EXPECT_FALSE(f->ItemDe(f->CbVisuel())->Parent()->Enabled());
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->LblApercu()->LookAndFeel(), f->Rendu()->LafGris());
    EXPECT_EQ(f->LblDescription()->LookAndFeel(), f->Rendu()->LafGris());

    // The preview waits 450 ms, then says it needs an indicator.
    ASSERT_TRUE(Services.Minuterie->Active());
    EXPECT_EQ(Services.Minuterie->Delai, 450);
    // Firing with nothing chosen must stop the timer and show a hint, without sending a request to
    // the engine.
    Services.Minuterie->Declencher();
    EXPECT_FALSE(Services.Minuterie->Active());
    EXPECT_EQ(f->LblApercu()->Caption(),
              QStringLiteral("L'aperçu s'affiche dès qu'un indicateur est choisi."));
    EXPECT_TRUE(Services.Demandes.empty());

    // One scripted answer for the single message expected from "Valider".
    TScriptedPrompts prompts({TPromptResult::OK});
    Fenetre->btValiderClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Choisissez un indicateur dans la liste."));
    // The refusal is seen twice: flgError is set, and the modal result stays mrNone, so the dialog
    // is not closed.
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(Fenetre->ModalResult(), mrNone);
}

TEST_F(KvTdbElementTest, SearchRebuildsTheTree) {
    TFrKvTdbElement *f = Ouvrir(TTdbElement(), true);
    // Each word must be found somewhere in the indicator's texts or its domain, without regard to
    // case or accents. "VENTES" also keeps "marge" through its domain, "description marge" finds
    // one by its description, and "marge achats" finds none because no single source holds both
    // words.
    struct TCas {
        const char *Recherche;
        QStringList Racines;
    } cas[] = {{"tresor", {"Trésorerie/1"}},
               {"VENTES", {"Ventes/2"}},
               {"description marge", {"Ventes/1"}},
               {"marge achats", {}},
               {"", {"Ventes/2", "Trésorerie/1", "Achats/1"}}}; // each domain once
    for (const TCas &c : cas) {
        // The same window goes through all the searches, so the last, empty one also proves that
        // the full tree comes back.
        f->EdRecherche()->SetEditValue(QString::fromUtf8(c.Recherche));
        EXPECT_EQ(Racines(f), c.Racines) << c.Recherche;
    }
    EXPECT_FALSE(f->AvecSource());
}

// The "solde" source has one measure, the total as its sole axis and the state flag, which leaves
// almost nothing to choose.
TEST_F(KvTdbElementTest, ACardOnOneMeasureAndTotalShowsOnlyWhatFits) {
    TFrKvTdbElement *f = Ouvrir(TTdbElement(), true);
    ASSERT_TRUE(Choisir(f, QStringLiteral("Indicateur solde")));
    ASSERT_TRUE(f->AvecSource());
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->ElementEdite().Source, QStringLiteral("solde"));
    // A new element takes the width that suits its visual, here 3 columns for a card.
    EXPECT_EQ(f->ElementEdite().Largeur, 3);
    EXPECT_EQ(f->CbVisuel()->ItemCount(), 1);
    EXPECT_EQ(f->LblDescription()->Caption(), QStringLiteral("Description de solde"));
    // Hidden because there is a single choice or because the source does not support the option:
    // no second measure, no axis, no period for a state, no top.
    for (QWidget *w : std::initializer_list<QWidget *>{
             f->CbMesure(), f->CbAxe(), f->CbHauteur(), f->LstColonnes(), f->CbPeriode(), f->EdTop(),
             f->CbCa(), f->ChkTendance(), f->CbExplorer(), f->CbAxe2()})
        EXPECT_FALSE(Visible(f, w)) << w->objectName().toStdString();
    EXPECT_TRUE(Visible(f, f->CbVisuel()));
    EXPECT_TRUE(Visible(f, f->ChkAlerte()));
    // The alert is visible but disabled: it needs thresholds, and none are set yet.
    EXPECT_FALSE(f->ChkAlerte()->isEnabled());
    EXPECT_FALSE(f->EdSeuil1()->isEnabled());
    // While the title is left empty, the field shows the indicator's own title as a hint.
    EXPECT_EQ(f->EdTitre()->placeholderText(), QStringLiteral("Indicateur solde"));

    // Checking the thresholds enables the spins and the alert.
    f->ChkSeuils()->setChecked(true);
    EXPECT_TRUE(f->EdSeuil1()->isEnabled());
    EXPECT_TRUE(f->ChkAlerte()->isEnabled());
    EXPECT_TRUE(f->ElementEdite().AvecSeuils());
}

TEST_F(KvTdbElementTest, ChangingTheVisualThroughTheControls) {
    TFrKvTdbElement *f = Ouvrir(TTdbElement(), true);
    ASSERT_TRUE(Choisir(f, QStringLiteral("Indicateur ventes")));
    EXPECT_TRUE(Visible(f, f->CbMesure()));
    EXPECT_TRUE(Visible(f, f->ChkTendance()));
    EXPECT_TRUE(Visible(f, f->ChkObjectif()));
    // The two explorations of the source, "documents" and "fiche", plus the choice of none.
    EXPECT_EQ(f->CbExplorer()->ItemCount(), 3);

    // A curve needs a time axis, and the other settings follow from it: the axis goes to the
    // month, the width from 3 to 6, the period to twelve rolling months, and the top is cleared.
    ChoisirItem(f->CbVisuel(), QStringLiteral("Courbe"));
    // A reference to the edited element, so the checks further down see each later change without
    // fetching it again.
    const TTdbElement &e = f->ElementEdite();
    EXPECT_EQ(e.Axe, QStringLiteral("mois"));
    EXPECT_EQ(f->CbAxe()->currentText(), QStringLiteral("Mois"));
    EXPECT_EQ(e.Largeur, 6);
    EXPECT_EQ(f->CbLargeur()->currentText(), QStringLiteral("La moitié (6 colonnes sur 12)"));
    EXPECT_EQ(f->EdTop()->value(), 0);
    EXPECT_EQ(f->CbPeriode()->currentText(), QStringLiteral("12 mois glissants"));
    EXPECT_TRUE(Visible(f, f->CbHauteur()));
    EXPECT_FALSE(Visible(f, f->EdTop()));
    EXPECT_FALSE(Visible(f, f->ChkTendance()));

    // A ranking cannot run on months, so the axis leaves "mois" for "client", the top becomes 15
    // and the rest is gathered in one line.
    ChoisirItem(f->CbVisuel(), QStringLiteral("Pareto (classement et cumul)"));
    EXPECT_EQ(f->CbAxe()->currentText(), QStringLiteral("Client"));
    EXPECT_EQ(f->EdTop()->value(), 15);
    EXPECT_TRUE(f->ChkAutres()->isChecked());
    EXPECT_TRUE(Visible(f, f->EdTop()));
    EXPECT_FALSE(Visible(f, f->ChkObjectif()));

    // The axis changed by the user: a time axis drops the top.
    ChoisirItem(f->CbVisuel(), QStringLiteral("Tableau (classement détaillé)"));
    EXPECT_EQ(f->EdTop()->value(), 15);
    EXPECT_TRUE(Visible(f, f->LstColonnes()));
    // The four columns of the source plus a computed one, the variation, added at the end.
    ASSERT_EQ(f->LstColonnes()->count(), 5);
    EXPECT_EQ(f->LstColonnes()->item(4)->text(), QStringLiteral("Variation (%)"));
    ChoisirItem(f->CbAxe(), QStringLiteral("Mois"));
    EXPECT_EQ(f->ElementEdite().Top, 0);
    EXPECT_FALSE(f->ElementEdite().Autres);

    // Ticking a column makes the choice the user's; ticking it back to the defaults stores none.
    f->LstColonnes()->item(3)->setCheckState(Qt::Checked);
    // Stored in the order of the list, not of the ticks: "nb" was ticked last but stands fourth.
    EXPECT_EQ(f->ElementEdite().Colonnes, (QStringList{"libelle", "ca", "comparaison", "nb", "variation"}));
    f->LstColonnes()->item(3)->setCheckState(Qt::Unchecked);
    // With "nb" unticked, the ticked set is again libelle, ca, comparaison and variation, the
    // defaults; an empty list stands for them.
    EXPECT_TRUE(f->ElementEdite().Colonnes.isEmpty());
}

TEST_F(KvTdbElementTest, MeasureAndObjectiveChangesResetTheThresholds) {
    TTdbElement carte;
    carte.Source = QStringLiteral("ventes");
    carte.Mesure = QStringLiteral("ca");
    carte.Largeur = 4;
    TFrKvTdbElement *f = Ouvrir(carte, false);
    EXPECT_EQ(Fenetre->windowTitle(), QStringLiteral("Modifier l'élément"));
    ASSERT_TRUE(f->AvecSource());
    EXPECT_EQ(f->CbLargeur()->ItemIndex(), 1);

    // With an objective the thresholds are percentages of it, so the spins propose 100 and 90 and
    // change their captions.
    f->ChkObjectif()->setChecked(true);
    EXPECT_DOUBLE_EQ(f->EdSeuil1()->value(), 100);
    EXPECT_DOUBLE_EQ(f->EdSeuil2()->value(), 90);
    EXPECT_EQ(f->ItemDe(f->EdSeuil1())->Caption(), QStringLiteral("Vert à partir de (% de l'objectif)"));
    EXPECT_TRUE(f->ChkAlerte()->isEnabled());
    f->ChkSeuils()->setChecked(true);
    f->EdSeuil1()->setValue(110);
    // Shown in percent but stored as a fraction: 110 in the spin gives 1.1 in the element.
    EXPECT_DOUBLE_EQ(f->ElementEdite().SeuilVert, 1.1);

    // Another format: thresholds unset, the check box follows.
    ChoisirItem(f->CbMesure(), QStringLiteral("Nombre"));
    // The thresholds belonged to an amount and its objective; on a plain number they would have no
    // meaning, so they are dropped.
    EXPECT_FALSE(f->ElementEdite().AvecSeuils());
    EXPECT_FALSE(f->ChkSeuils()->isChecked());
    EXPECT_EQ(f->CbMesure()->toolTip(), QStringLiteral("Nombre"));
    // The source lists only "ca" under "objectifs".
    EXPECT_FALSE(Visible(f, f->ChkObjectif())); // no objective for this measure

    ChoisirItem(f->CbMesure(), QStringLiteral("CA HT"));
    f->ChkSeuils()->setChecked(true);
    // Without an objective the spin holds an amount. Turning the objective on changes its unit to
    // percent, so 5000 must not survive as a threshold.
    f->EdSeuil1()->setValue(5000);
    ASSERT_TRUE(f->ElementEdite().AvecSeuils());
    f->ChkObjectif()->setChecked(true);
    EXPECT_FALSE(f->ElementEdite().AvecSeuils());
    EXPECT_TRUE(f->ElementEdite().Objectif);
}

TEST_F(KvTdbElementTest, ALaterChoiceKeepsTheSettingsAndTheSizeOfAnElementBeingChanged) {
    TTdbElement inconnu;
    // A code the catalogue does not have, with a width and a height that no default would give, to
    // see later whether they are kept.
    inconnu.Source = QStringLiteral("disparue");
    inconnu.Largeur = 8;
    inconnu.Hauteur = thGrande;
    TFrKvTdbElement *f = Ouvrir(inconnu, false);
    EXPECT_FALSE(f->AvecSource());
    EXPECT_EQ(
        f->LblDescription()->Caption(),
        QStringLiteral("L'indicateur « disparue » n'est pas disponible dans ce dossier (module inactif ou "
                       "indicateur retiré) : choisissez-en un autre."));
    TScriptedPrompts prompts({TPromptResult::OK});
    Fenetre->btValiderClick();
    EXPECT_EQ(prompts.Asked().size(), 1);
    // An element whose indicator is gone counts as having none, and confirming it is refused.
    EXPECT_TRUE(f->InfoParams()->flgError);

    ASSERT_TRUE(Choisir(f, QStringLiteral("Indicateur ventes")));
    // The new element above got its width from its visual; this one is being changed, so its place
    // on the dashboard stays as the user set it.
    EXPECT_EQ(f->ElementEdite().Largeur, 8);
    EXPECT_EQ(f->ElementEdite().Hauteur, thGrande);
    ChoisirItem(f->CbVisuel(), QStringLiteral("Barres horizontales (classement)"));
    // The source offers total, mois, client and famille in that order; a ranking takes the first
    // one that is neither the total nor a time axis.
    EXPECT_EQ(f->ElementEdite().Axe, QStringLiteral("client"));
    f->EdTitre()->SetEditValue(QStringLiteral("Top clients"));

    // Another indicator: the visual stays, what depends on the source is reset.
    ASSERT_TRUE(Choisir(f, QStringLiteral("Indicateur marge")));
    EXPECT_EQ(f->ElementEdite().Source, QStringLiteral("marge"));
    EXPECT_EQ(VisuelElement(f->ElementEdite()), tvBarresHorizontales);
    EXPECT_EQ(f->ElementEdite().Axe, QStringLiteral("client"));
    // Back to the number of bars this visual proposes; the title typed for the former indicator is
    // cleared as well.
    EXPECT_EQ(f->ElementEdite().Top, 10);
    EXPECT_TRUE(f->EdTitre()->text().isEmpty());
    // "fiche" only: two actions, the first stored empty.
    ASSERT_EQ(f->CbExplorer()->ItemCount(), 2);
    EXPECT_EQ(f->CbExplorer()->ItemText(0),
              QStringLiteral("Fiche du tiers ou de l'article (sinon documents)"));
    // Parallel to the items of the combo box: the index chosen there selects the target stored in
    // the element.
    EXPECT_EQ(f->CiblesExplorer(), (QStringList{"fiche", "aucune"}));
    f->CbExplorer()->SetItemIndex(1);
    // Having no action is written out as "aucune", because an empty value already means the first
    // action of the list.
    EXPECT_EQ(f->ElementEdite().Explorer, QStringLiteral("aucune"));
    f->CbExplorer()->SetItemIndex(0);
    EXPECT_TRUE(f->ElementEdite().Explorer.isEmpty());

    Fenetre->btValiderClick();
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(f->Params()->Element.Source, QStringLiteral("marge"));
    EXPECT_EQ(f->Params()->Element.Largeur, 8);
    // Once confirmed, the changes are no longer pending.
    EXPECT_FALSE(f->ModifiedByUser());
}

TEST_F(KvTdbElementTest, TheCatalogueReadErrorIsShown) {
    // Set before Ouvrir, because the catalogue is read while the window opens.
    Services.Erreur = QStringLiteral("connexion perdue");
    TTdbElement carte;
    carte.Source = QStringLiteral("ventes");
    TFrKvTdbElement *f = Ouvrir(carte, false);
    EXPECT_EQ(f->LblDescription()->Caption(),
              QStringLiteral("Le catalogue des indicateurs ne peut pas être lu : connexion perdue"));
    // The window still opens, with an empty tree and the cause in the description.
    EXPECT_EQ(f->Arbre()->RootCount(), 0);
    EXPECT_FALSE(f->AvecSource());
    // The error is also reported, once, and not only displayed.
    ASSERT_EQ(Erreurs.Rapports.size(), 1);
    EXPECT_EQ(Erreurs.Rapports[0].Message, QStringLiteral("connexion perdue"));
    TScriptedPrompts prompts({TPromptResult::OK});
    Fenetre->btValiderClick();
    // The element names a source that would normally exist, but with no catalogue to find it in it
    // cannot be confirmed.
    EXPECT_TRUE(f->InfoParams()->flgError);
}

TEST_F(KvTdbElementTest, ThePreviewComputesTheElementAfterTheLastChange) {
    TFrKvTdbElement *f = Ouvrir(TTdbElement(), true);
    ASSERT_TRUE(Choisir(f, QStringLiteral("Indicateur ventes")));
    // Opening and choosing have already started the timer, so the changes are counted from here.
    const int demarrages = Services.Minuterie->Demarrages;
    f->EdTitre()->SetEditValue(QStringLiteral("Ventes"));
    f->EdTitre()->SetEditValue(QStringLiteral("Ventes de l'année"));
    EXPECT_EQ(Services.Minuterie->Demarrages, demarrages + 2); // each change restarts the delay
    // Typing alone asks nothing of the engine; only the end of the delay does.
    EXPECT_TRUE(Services.Demandes.empty());
    Services.Minuterie->Declencher();
    EXPECT_EQ(
        f->LblApercu()->Caption(),
        QStringLiteral("Aperçu sur vos données, avec les filtres actuels du tableau (période, comparaison et "
                       "magasins) ; la largeur réelle dépend des autres éléments de la ligne."));
    ASSERT_TRUE(f->LigneApercu());
    // The preview holds a single element, built from the last title typed.
    ASSERT_EQ(f->Rendu()->Elements().size(), 1u);
    EXPECT_EQ(f->Rendu()->Elements()[0]->Config.Titre, QStringLiteral("Ventes de l'année"));
    ASSERT_FALSE(Services.Demandes.empty());
    EXPECT_EQ(Services.Demandes[0].Source, QStringLiteral("ventes"));
    // The card has no period of its own, so the request carries the dashboard's, set in SetUp.
    EXPECT_EQ(Services.Demandes[0].Parametres.Periode, tpAnnee);

    // Another change: the former preview element is replaced.
    ChoisirItem(f->CbVisuel(), QStringLiteral("Barres verticales"));
    Services.Minuterie->Declencher();
    // Still one element after the second preview: the card was removed before the chart was added,
    // not left beside it.
    ASSERT_EQ(f->Rendu()->Elements().size(), 1u);
    EXPECT_EQ(f->Rendu()->Elements()[0]->Config.TypeElement, teGraphique);
}

TEST_F(KvTdbElementTest, ConfirmingAndCancellingThroughTheEntryPoint) {
    TTdbElement carte;
    carte.Source = QStringLiteral("ventes");
    carte.Mesure = QStringLiteral("ca");
    carte.Largeur = 5;
    carte.Titre = QStringLiteral("Mon CA");

    // Cancelling after changes: no question, the element untouched.
    TScriptedPrompts prompts;
    TTdbElement e = carte;
    // The answer is prepared before the call, because the entry point returns only once the dialog
    // is closed.
    RepondreAuDialogue([](TFoBase *w) {
        auto *f = static_cast<TFoKvTdbElement *>(w)->ElementFrame();
        f->EdTitre()->SetEditValue(QStringLiteral("Autre titre"));
        EXPECT_TRUE(f->ModifiedByUser());
        w->close();
    });
    // False tells the caller that nothing changed; the title typed in the dialog must not reach e.
    EXPECT_FALSE(ModifierElementTableauBord(e, Global, tcN1, false));
    EXPECT_EQ(e.Titre, QStringLiteral("Mon CA"));
    EXPECT_EQ(e.Largeur, 5);
    EXPECT_TRUE(prompts.Asked().isEmpty());

    // Confirming: the edited element comes back; the width 5 is saved as the half width.
    RepondreAuDialogue([](TFoBase *w) {
        auto *f = static_cast<TFoKvTdbElement *>(w)->ElementFrame();
        f->EdTitre()->SetEditValue(QStringLiteral("indicateur VENTES"));
        // Confirms as the button does; the script holds no answers, so a message box here would be
        // unexpected.
        w->btValiderClick();
    });
    EXPECT_TRUE(ModifierElementTableauBord(e, Global, tcN1, false));
    // A title equal to the indicator's own, whatever the case, is stored empty, which also lets
    // the element follow the indicator's title.
    EXPECT_TRUE(e.Titre.isEmpty()); // the indicator's own title, in another case
    EXPECT_EQ(e.Largeur, 6);
    EXPECT_EQ(e.Source, QStringLiteral("ventes"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}
