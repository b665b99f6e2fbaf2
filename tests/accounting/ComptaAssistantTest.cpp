// The posting-model assistant over a real dossier, offscreen: the family filter, the categories
// and journals of the chosen type, the role accounts kept on the copy, the tiers lines'
// auxiliary source, the adapted lines and their summary, the refusals of each step, the account
// check and the JSON handed back.

#include "accounting/ComptaAssistant.h"

#include "kit/Kv7PopupEditComptable.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaModelesFixture.h"
#include "tests/support/Fakes.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Ids of the extra rows that single tests insert; CatVente, JVente and JOd, used beside them, come
// from the fixture.
const char *const CatVente2 = "0190a1b2-0c06-7000-8000-000000000001";
const char *const CatEncaissement = "0190a1b2-0c06-7000-8000-000000000002";
const char *const JVente2 = "0190a1b2-0c06-7000-8000-000000000003";
const char *const JBanque = "0190a1b2-0c06-7000-8000-000000000004";

// Each test starts on a freshly built window with the first type of the library already chosen,
// and drives it through its own widgets.
class ComptaAssistant : public ComptaModelesDossierTest {
protected:
    void SetUp() override {
        ComptaModelesDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this test the window would be built on a dossier that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        fenetre.reset(TFoBase::Create<TFoComptaAssistant>(nullptr, nullptr, true));
        a = fenetre->Assistant();
        a->Initialiser();
    }
    void TearDown() override {
        // The window goes first, while the dossier prepared by the base class still exists; from
        // here on the pointer a dangles.
        fenetre.reset();
        ComptaModelesDossierTest::TearDown();
    }
    // Chooses the type at this place of the library (1 to 42) with every family shown.
    void Choisir(int ANumero) {
        // With the family filter on entry 0 the list shows the whole library, so row and library
        // position agree: type 26 is row 25.
        a->Famille()->SetItemIndex(0);
        // Qt signals a row change only when the row differs. Clearing it first makes the type load
        // again even if it was already current, which is how a test picks up rows it has just
        // inserted.
        a->Modeles()->setCurrentRow(-1);
        a->Modeles()->setCurrentRow(ANumero - 1);
    }
    void Suivant() { a->BtSuivant()->click(); }
    QString DerniereErreur() const {
        return prompts.Asked().isEmpty() ? QString() : prompts.Asked().last().Text;
    }
    // Reads the role's account from the working copy, not from the edit box. The marker returned
    // for an unknown role can't be confused with a role whose account is empty.
    QString Compte(const char *ARole) const {
        for (const TJsonValue &r : a->Travail()["roles"])
            if (Json::GetString(r, QStringLiteral("id")) == QLatin1String(ARole))
                return Json::GetString(r, QStringLiteral("compte"));
        return QStringLiteral("<aucun>");
    }
    // Collects one field over the adapted lines, in line order, so that a whole column can be
    // compared at once.
    QStringList Lignes(const char *ACle) {
        QStringList r;
        for (const TJsonValue &l : a->LignesAdaptees())
            r << Json::GetString(l, QLatin1String(ACle));
        return r;
    }

    // Members are destroyed in reverse order, so both recorders outlive the window declared after
    // them.
    TScriptedPrompts prompts;
    TErreursEnregistrees erreurs;
    std::unique_ptr<TFoComptaAssistant> fenetre;
    // Borrowed from the window, which owns it.
    TFrComptaAssistant *a = nullptr;
};

TEST_F(ComptaAssistant, TheFamilyFilterKeepsLibraryOrderAndChoosesTheFirstType) {
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Comptabilité — assistant de modèles types"));
    EXPECT_EQ(a->GetTitleNode(), QStringLiteral("Assistant de modèles d’écritures types"));
    // Six families plus the entry that shows them all.
    ASSERT_EQ(a->Famille()->ItemCount(), 7);
    EXPECT_EQ(a->Famille()->ItemText(0), QStringLiteral("Toutes les familles"));
    EXPECT_EQ(a->Modeles()->count(), 42);
    // The first type is loaded by Initialiser itself, with no click in the list.
    EXPECT_EQ(Json::GetString(a->Travail(), QStringLiteral("id")), QStringLiteral("vente-marchandises-tva"));
    struct Cas {
        int famille;
        QList<int> indices;
    };
    // Indices are zero-based library positions, one less than the numbers given to Choisir. Family
    // 1 is not contiguous: its eighth row stands for position 30, so a row can't be used as a
    // library index while a filter is on.
    for (const Cas &c : {Cas{5, {25, 26, 27, 28, 29}}, Cas{6, {31, 32, 33}},
                         Cas{1, {0, 1, 2, 3, 4, 5, 6, 30, 34}}, Cas{4, {21, 22, 23, 24}}}) {
        SCOPED_TRACE(c.famille);
        a->Famille()->SetItemIndex(c.famille);
        EXPECT_EQ(a->Indices(), c.indices);
        EXPECT_EQ(a->Modeles()->currentRow(), 0);
        EXPECT_EQ(
            a->Modeles()->item(0)->text(),
            Json::GetString(a->Racine()["modeles"][size_t(c.indices.first())], QStringLiteral("libelle")));
        // Changing the filter also loads the first type it leaves, so the working copy,
        // description and label must follow without a click.
        EXPECT_EQ(Json::GetString(a->Travail(), QStringLiteral("famille")), a->Famille()->currentText());
        EXPECT_EQ(a->Description()->toPlainText(),
                  Json::GetString(a->Travail(), QStringLiteral("description")));
        EXPECT_EQ(a->Libelle()->text(), Json::GetString(a->Travail(), QStringLiteral("libelle")));
    }
}

TEST_F(ComptaAssistant, ASingleCategoryAndJournalArePreselectedAndTwoAreNot) {
    // The only compatible category is selected at once, and so is the only journal.
    EXPECT_EQ(a->Categories(), (QList<TGUID>{G(CatVente)}));
    EXPECT_EQ(a->Categorie()->ItemIndex(), 0);
    EXPECT_EQ(a->Journal()->ItemCount(), 1);
    EXPECT_EQ(a->Journal()->currentText(), QStringLiteral("VT - Journal des ventes"));
    // Production goes to stock (10) or miscellaneous (5) journals: only the OD one is here.
    Choisir(26);
    // No category fits this type, so the list is emptied rather than keeping the one from the
    // previous type.
    EXPECT_EQ(a->Categorie()->ItemCount(), 0);
    EXPECT_EQ(a->Journaux(), (QList<TGUID>{G(JOd)}));
    EXPECT_EQ(a->Journal()->ItemIndex(), 0);

    // Adds a second sales category and a second sales journal, so that neither choice is obvious
    // any more.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'Autres ventes', 1);"
                       "INSERT INTO comptajournaux (id, codejournal, typex, categorie) VALUES"
                       " ('%2', 'VT2', 1, 'Ventes export')")
            .arg(QLatin1String(CatVente2), QLatin1String(JVente2)));
    Choisir(1);
    // The category added last comes first, so the list isn't in insertion order; "Autres ventes"
    // before "Ventes essai" fits a sort by name, as VT before VT2 fits one by code.
    EXPECT_EQ(a->Categories(), (QList<TGUID>{G(CatVente2), G(CatVente)}));
    EXPECT_EQ(a->Journaux(), (QList<TGUID>{G(JVente), G(JVente2)}));
    // With two candidates nothing is selected, and the user has to decide.
    EXPECT_EQ(a->Categorie()->ItemIndex(), -1);
    EXPECT_EQ(a->Journal()->ItemIndex(), -1);
}

TEST_F(ComptaAssistant, StepsShowTheirGroupsAndRefuseAMissingLabelCategoryOrJournal) {
    // Two categories leave that box unselected while the single journal stays preselected, so the
    // category is the only destination choice lacking below.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'Autres ventes', 1)")
            .arg(QLatin1String(CatVente2)));
    Choisir(1);
    // Packs the step title and the visibility flags into one string, so a failure prints the whole
    // state. The buttons are read with isHidden because isVisible also depends on the parents
    // being shown.
    auto etat = [this] {
        return QStringLiteral("%1 choix=%2 dest=%3 roles=%4 resume=%5 prec=%6 suiv=%7 util=%8")
            .arg(a->TitreEtape()->text())
            .arg(int(a->GroupeChoix()->Visible()))
            .arg(int(a->GroupeDestination()->Visible()))
            .arg(int(a->GroupeRoles()->Visible()))
            .arg(int(a->GroupeEcritures()->Visible()))
            .arg(int(!a->BtPrecedent()->isHidden()))
            .arg(int(!a->BtSuivant()->isHidden()))
            .arg(int(!a->BtImporter()->isHidden()))
            .toStdString();
    };
    EXPECT_EQ(etat(), "1. Choisir un modèle type choix=1 dest=0 roles=0 resume=0 prec=0 suiv=1 util=0");
    Suivant();
    EXPECT_EQ(etat(), "2. Adapter au dossier choix=0 dest=1 roles=1 resume=1 prec=1 suiv=1 util=0");
    // A label made only of spaces counts as missing. The category is missing too at this point, so
    // the message also shows that the label is checked first.
    a->Libelle()->setText(QStringLiteral("   "));
    Suivant();
    EXPECT_EQ(DerniereErreur(), QStringLiteral("Saisissez le libellé de la copie."));
    a->Libelle()->setText(QStringLiteral("Ventes du magasin"));
    Suivant();
    EXPECT_EQ(DerniereErreur(),
              QStringLiteral("Choisissez une catégorie et un journal compatibles. Créez-les dans les "
                             "paramètres s’ils n’existent pas encore."));
    // Steps count from 0, so 1 is the second step: the refusals did not move forward.
    EXPECT_EQ(a->Etape(), 1);
    // This button is hidden on the second step, but click() still works on a hidden button. The
    // import therefore has to check the destination itself and not rely on the step buttons.
    a->BtImporter()->click();
    EXPECT_EQ(DerniereErreur(), QStringLiteral("Paramétrage de destination incomplet."));
    EXPECT_EQ(fenetre->ModalResult(), mrNone);
    a->Categorie()->SetItemIndex(1);
    Suivant();
    EXPECT_EQ(etat(), "3. Vérifier avant utilisation choix=0 dest=0 roles=0 resume=1 prec=1 suiv=0 util=1");
    a->BtPrecedent()->click();
    a->BtPrecedent()->click();
    EXPECT_EQ(a->Etape(), 0);
    // A type without roles shows no role list on the second step.
    Choisir(21);
    Suivant();
    EXPECT_FALSE(a->GroupeRoles()->Visible());
    EXPECT_EQ(a->Roles()->count(), 0);
}

TEST_F(ComptaAssistant, RoleAccountsStayOnTheCopyUntilAnotherTypeIsChosen) {
    Choisir(8);
    ASSERT_EQ(a->Roles()->count(), 3);
    EXPECT_EQ(a->Roles()->item(0)->text(), QStringLiteral("Fournisseur"));
    EXPECT_EQ(a->RoleSelection(), 0);
    EXPECT_EQ(a->Compte()->text(), QStringLiteral("401"));
    // The text is stored on the selected role with its outer spaces removed, as the return to row
    // 0 shows further down.
    a->Compte()->setText(QStringLiteral(" 401000 "));
    a->Roles()->setCurrentRow(1);
    EXPECT_EQ(a->Compte()->text(), QStringLiteral("380"));
    a->Compte()->setText(QStringLiteral("607"));
    a->Roles()->setCurrentRow(0);
    EXPECT_EQ(a->Compte()->text(), QStringLiteral("401000"));
    EXPECT_EQ(Compte("achat"), QStringLiteral("607"));
    // The library itself keeps its defaults.
    EXPECT_EQ(Json::GetString(a->Racine()["modeles"][7]["roles"][1], QStringLiteral("compte")),
              QStringLiteral("380"));
    // Three roles feed five lines: the 607 typed once for "achat" reaches the second, fourth and
    // fifth.
    EXPECT_EQ(Lignes("cpnumero"), (QStringList{"401000", "607", "44566", "607", "607"}));
    // Leaving the type and coming back builds a new copy, so the typed accounts give way to the
    // defaults.
    Choisir(9);
    Choisir(8);
    EXPECT_EQ(Compte("tiers_fournisseur"), QStringLiteral("401"));
    EXPECT_EQ(a->Compte()->text(), QStringLiteral("401"));
}

TEST_F(ComptaAssistant, TiersLinesTakeTheirAuxiliarySourceFromTheBoxAndOnlyFixedLinesAnAccount) {
    struct Cas {
        int n;
        bool coche;
    };
    // Choosing a type resets the box to that type's own default, whatever the previous one left.
    for (const Cas &c : {Cas{23, false}, Cas{24, false}, Cas{25, true}, Cas{1, true}, Cas{27, false}}) {
        Choisir(c.n);
        EXPECT_EQ(a->Auxiliaire()->isChecked(), c.coche) << c.n;
    }
    Choisir(23);
    EXPECT_EQ(Lignes("source_auxiliaire"), (QStringList{"aucun", "aucun", "aucun", "aucun", "aucun"}));
    a->Auxiliaire()->setChecked(true);
    // Only the two 4472 lines follow the box; the purchase and tax lines keep "aucun", as does the
    // last line, which has no fixed account.
    EXPECT_EQ(Lignes("source_auxiliaire"), (QStringList{"aucun", "aucun", "client", "client", "aucun"}));
    EXPECT_EQ(Lignes("cpnumero"), (QStringList{"380", "44566", "4472", "4472", ""}));
    Choisir(1);
    a->Auxiliaire()->setChecked(false);
    EXPECT_EQ(Lignes("source_auxiliaire").first(), QStringLiteral("aucun"));

    // Accounts from the records reach the page empty; no line keeps its role.
    Choisir(5);
    EXPECT_EQ(Lignes("cpnumero"), (QStringList{"", "", "", "4471", "4421"}));
    EXPECT_EQ(Lignes("cpauxilier"), (QStringList{"", "", "", "", ""}));
    for (const TJsonValue &l : a->LignesAdaptees()) {
        QStringList cles;
        for (auto it = l.begin(); it != l.end(); ++it)
            cles << QString::fromStdString(it.key());
        // The exact list of keys is compared, so an extra one such as the role fails, and so does
        // a change of order. The order is not alphabetical, so the JSON type has to keep insertion
        // order.
        EXPECT_EQ(cles, (QStringList{"libelle", "portee", "source_compte", "cpnumero", "source_auxiliaire",
                                     "cpauxilier", "sens", "formule"}));
    }
}

TEST_F(ComptaAssistant, TheSummaryShowsTheDestinationTheDescriptionAndEachLine) {
    Choisir(18);
    Suivant();
    // No category or journal is selected for this type, so both names are blank after their
    // colons. A line whose account comes from a record shows its source in place of a number.
    EXPECT_EQ(
        a->Resume().split(QLatin1Char('\n')),
        (QStringList{
            "Encaissement client selon les fiches du tiers et de trésorerie — catégorie :  — journal : ",
            Json::GetString(a->Travail(), QStringLiteral("description")),
            "C | Tiers | source client | document | DOCUMENT.MONTANT_PAYE",
            "D | Trésorerie | source tresorerie | document | DOCUMENT.MONTANT_PAYE",
            "Copie indépendante et inactive, à enregistrer dans l’éditeur habituel. Aucune pièce "
            "comptable n’est créée."}));
    a->BtPrecedent()->click();
    Choisir(1);
    Suivant();
    // The edit lands on the first role, which is selected by default, and the summary follows: its
    // first posting line shows 411.
    a->Compte()->setText(QStringLiteral("411"));
    EXPECT_EQ(
        a->Resume().split(QLatin1Char('\n')).mid(0, 3),
        (QStringList{
            "Vente de marchandises avec TVA — catégorie : Ventes essai — journal : VT - Journal des ventes",
            Json::GetString(a->Travail(), QStringLiteral("description")),
            "D | Tiers | 411 | document | DOCUMENT.TTC"}));
}

TEST_F(ComptaAssistant, EveryRoleNeedsAnActiveAccountAndTheCopyComesBackAsEscapedJson) {
    Choisir(1);
    Suivant();
    a->Libelle()->setText(QStringLiteral(" Ventes comptoir — été "));
    a->Compte()->setText(QStringLiteral("471000"));
    Suivant();
    a->BtImporter()->click();
    EXPECT_EQ(DerniereErreur(),
              QStringLiteral("Compte absent ou inactif : 471000. Choisissez un compte actif du dossier."));
    a->BtPrecedent()->click();
    a->Compte()->setText(QStringLiteral("411"));
    // The first account is valid now, so the refusal must come from the fifth role: the check goes
    // beyond the first one. 44210 is refused although 4421 exists, so a matching beginning is not
    // enough.
    a->Roles()->setCurrentRow(4);
    a->Compte()->setText(QStringLiteral("44210"));
    a->BtImporter()->click();
    EXPECT_EQ(DerniereErreur(),
              QStringLiteral("Compte absent ou inactif : 44210. Choisissez un compte actif du dossier."));
    EXPECT_EQ(fenetre->ModalResult(), mrNone);
    EXPECT_TRUE(a->Resultat().isEmpty());
    a->Compte()->setText(QStringLiteral("4421"));
    // Earlier refusals stay recorded, so success is shown by the count not growing; the last
    // message would still be the old one.
    const int avant = int(prompts.Asked().size());
    a->BtImporter()->click();
    EXPECT_EQ(int(prompts.Asked().size()), avant) << DerniereErreur().toStdString();
    EXPECT_EQ(fenetre->ModalResult(), mrOk);

    const QString json = a->Resultat();
    // The handed-back text must be plain ASCII without control characters, hence without line
    // breaks.
    for (QChar c : json)
        ASSERT_TRUE(c.unicode() >= 32 && c.unicode() <= 127) << json.toStdString();
    // Either case of the hexadecimal escape for é is accepted.
    EXPECT_TRUE(json.contains(QStringLiteral("\\u00e9")) || json.contains(QStringLiteral("\\u00E9")));
    const TJsonValue r = Json::Parse(json);
    EXPECT_EQ(Json::GetString(r, QStringLiteral("libelle")), QStringLiteral("Ventes comptoir — été"));
    EXPECT_EQ(Json::GetString(r, QStringLiteral("categorie_id")), GUIDToString(G(CatVente)));
    EXPECT_EQ(Json::GetString(r, QStringLiteral("journal_id")), GUIDToString(G(JVente)));
    // Pins the written form of ids: braces and capitals, although the constants above are in lower
    // case without braces.
    EXPECT_TRUE(
        Json::GetString(r, QStringLiteral("journal_id")).startsWith(QStringLiteral("{0190A1B2-0C03-")));
    ASSERT_EQ(r["lignes"].size(), 5u);
    EXPECT_EQ(Json::GetString(r["lignes"][4], QStringLiteral("cpnumero")), QStringLiteral("4421"));
}

TEST_F(ComptaAssistant, ATypeWithoutRolesNeedsNoAccountCheck) {
    // With the account table emptied, any account check would fail. The inserted category and
    // journal give type 18 one candidate of each, so both steps pass on preselection alone.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM comptacomptes;"
                       "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'Encaissements', 13);"
                       "INSERT INTO comptajournaux (id, codejournal, typex, categorie) VALUES"
                       " ('%2', 'BQ', 3, 'Banque')")
            .arg(QLatin1String(CatEncaissement), QLatin1String(JBanque)));
    Choisir(18);
    Suivant();
    Suivant();
    a->BtImporter()->click();
    EXPECT_TRUE(prompts.Asked().isEmpty()) << DerniereErreur().toStdString();
    EXPECT_EQ(fenetre->ModalResult(), mrOk);
    // A type with roles has each of its accounts checked.
    Choisir(17);
    Suivant();
    Suivant();
    a->BtImporter()->click();
    // The account table is still empty, so the first role's 411 is refused.
    EXPECT_EQ(DerniereErreur(),
              QStringLiteral("Compte absent ou inactif : 411. Choisissez un compte actif du dossier."));
}

} // namespace
