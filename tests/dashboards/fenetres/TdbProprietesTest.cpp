// The properties dialog of a dashboard over a real dossier, offscreen: the code proposed from the
// title until one is typed, the refusals that keep the dialog open (title, code, the dossier's
// own refusal), the defaults shown and saved, and the creation and duplication routines that save
// through the dialog and open the new dashboard.

#include "dashboards/windows/TdbProprietes.h"

#include "dashboards/windows/ListeTableauxBord.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/dashboards/fenetres/TdbGestionSupport.h"
#include "tests/framework/FormesTestSupport.h"

#include <QtWidgets/QPushButton>

namespace {

// Checks how the properties dialog turns typed values into a dashboard, in its three modes: new,
// modify and duplicate. Most tests build the window with Ouvrir, fill the editors, call
// btValiderClick and compare the frame's Params with the rows of tdb_tableau. Creating writes a
// row, whereas modifying only hands the values back to the caller. The tests of the public
// routines register an answer with RepondreAuDialogue first, then call the routine, which runs the
// dialog and returns its result. Prompts are scripted beforehand so that a refusal can be answered
// and its text read.
const char *const ProprietesSource = "0190cccc-0000-7000-8000-000000000001";

class TdbProprietesTest : public TdbGestionTest {
protected:
    // A test may open several dialogs, and all of them are kept until here. Those already
    // destroyed read as null in their QPointer. They go before the base TearDown, which deletes
    // the main window and resets the environment.
    void TearDown() override {
        for (const QPointer<TFoBase> &w : FDialogues)
            delete w.data();
        TdbGestionTest::TearDown();
    }
    // The dialog as the registry makes it, not shown.
    TFrKvTdbProprietes *Ouvrir(TTdbProprietesMode AMode, const TTdbTableau &ATableau = {},
                               const TTdbConfig &AConfig = LireConfig(QStringLiteral("{}"))) {
        TTdbProprietesInfoParams p;
        p.Mode = AMode;
        p.Tableau = ATableau;
        p.Config = AConfig;
        // Fenetre follows the latest dialog only; the list above TearDown's loop is what frees the
        // earlier ones, whose frames stay valid until the end of the test.
        Fenetre = TFoBase::Create<TFoKvTdbProprietes>(nullptr, &p, true,
                                                      InfoParamsClassOf<TTdbProprietesInfoParams>());
        FDialogues.append(Fenetre);
        return Fenetre->FrameProprietes();
    }
    static QStringList Textes(const TKvComboBox *ACombo) {
        QStringList r;
        for (int i = 0; i < ACombo->ItemCount(); ++i)
            r << ACombo->ItemText(i);
        return r;
    }
    TFoKvTdbProprietes *Fenetre = nullptr;
    QList<QPointer<TFoBase>> FDialogues;
};

} // namespace

TEST_F(TdbProprietesTest, TheTitleProposesTheCodeUntilTheUserTypesOne) {
    TFrKvTdbProprietes *f = Ouvrir(tpmNouveau);
    EXPECT_EQ(f->TitleForm(), QStringLiteral("Nouveau tableau de bord"));
    EXPECT_FALSE(f->CodeSaisi());
    f->EdTitre()->SetEditValue(QStringLiteral("Chiffre d'affaires – Nord"));
    // The title is put in capitals, and each run of other characters becomes one dash: the
    // apostrophe gives D-AFFAIRES, and the space, long dash and space before Nord give a single
    // dash.
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("CHIFFRE-D-AFFAIRES-NORD"));
    EXPECT_FALSE(f->CodeSaisi()) << "a proposal is no typed code";
    f->EdCode()->SetEditValue(QStringLiteral("CA-NORD"));
    EXPECT_TRUE(f->CodeSaisi());
    f->EdTitre()->SetEditValue(QStringLiteral("Autre titre"));
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("CA-NORD"));
    // Emptying the title must not empty a code the user typed.
    f->EdTitre()->SetEditValue(QString());
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("CA-NORD"));

    // The properties of a dashboard being configured keep its code; so does a copy, whose code
    // counts as typed.
    TTdbTableau t;
    t.Titre = QStringLiteral("Ventes");
    // The code is left empty on purpose: had this mode proposed one from the new title, it would
    // show here.
    f = Ouvrir(tpmModifier, t);
    f->EdTitre()->SetEditValue(QStringLiteral("Ventes du Nord"));
    EXPECT_TRUE(f->EdCode()->text().isEmpty());
    t.Code = QStringLiteral("VENTES-COPIE");
    f = Ouvrir(tpmDupliquer, t);
    EXPECT_TRUE(f->CodeSaisi());
    f->EdTitre()->SetEditValue(QStringLiteral("Copie de Ventes du Nord"));
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("VENTES-COPIE"));
}

TEST_F(TdbProprietesTest, AnEmptyTitleOrAnInvalidCodeKeepsTheDialogOpen) {
    const QString titreObligatoire = QStringLiteral("Le titre du tableau de bord est obligatoire.");
    const QString codeInvalide = QStringLiteral(
        "Code invalide : lettres majuscules, chiffres, tiret et souligné, 30 caractères au plus, "
        "en commençant par une lettre ou un chiffre.");
    // The first row fails on a title of blanks, the next three on the code, and the last is
    // accepted after trimming. A space inside "AB CD" is not trimmed away, and a code of two
    // blanks trims to nothing, which breaks the rule on the first character.
    const struct {
        const char *Titre;
        const char *Code;
        QString Refus; // empty: saved
        const char *Enregistre;
    } cas[] = {
        {"   ", "VENTES", titreObligatoire, nullptr}, {"Ventes", "-X", codeInvalide, nullptr},
        {"Ventes", "AB CD", codeInvalide, nullptr},   {"Ventes", "  ", codeInvalide, nullptr},
        {" Ventes ", " x ", QString(), "X"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Code);
        TFrKvTdbProprietes *f = Ouvrir(tpmNouveau);
        f->EdTitre()->SetEditValue(QString::fromUtf8(c.Titre));
        f->EdCode()->SetEditValue(QString::fromUtf8(c.Code));
        // Created anew for each case, so the count of messages below concerns this case alone.
        TScriptedPrompts prompts({TPromptResult::OK});
        Fenetre->btValiderClick();
        if (c.Refus.isEmpty()) {
            EXPECT_TRUE(prompts.Asked().isEmpty());
            EXPECT_EQ(Fenetre->ModalResult(), mrOk);
            // " x " is saved as "X": the code is trimmed and put in capitals, the title only
            // trimmed.
            EXPECT_EQ(f->Params()->Tableau.Code, QLatin1String(c.Enregistre));
            EXPECT_EQ(f->Params()->Tableau.Titre, QStringLiteral("Ventes"));
            // mid(1, 36) drops the braces around the GUID text and leaves the 36 characters of the
            // uuid.
            EXPECT_EQ(Lire(QStringLiteral("SELECT code || '|' || titre FROM tdb_tableau WHERE id = '%1'")
                               .arg(GUIDToString(f->Params()->Tableau.Id).mid(1, 36))),
                      QStringLiteral("X|Ventes"));
        } else {
            // Must be fatal on failure, as the next lines read the first message.
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
            EXPECT_EQ(prompts.Asked()[0].Text, c.Refus);
            EXPECT_TRUE(f->InfoParams()->flgError);
            EXPECT_EQ(Fenetre->ModalResult(), mrNone);
            EXPECT_EQ(f->EdCode()->text(), QString::fromUtf8(c.Code)) << "the input stays";
        }
    }
    // The table started empty, so a single row proves that none of the four refused cases wrote
    // anything.
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau")), QStringLiteral("1"));
}

TEST_F(TdbProprietesTest, TheDefaultsShowAsStoredAndACustomPeriodAsTheCurrentMonth) {
    Inserer(ProprietesSource, "VENTES", QStringLiteral("Ventes"));
    TTdbTableau t = LireTableau(GuidGestion(ProprietesSource));
    // Changed in memory only; the row keeps "Ventes", so the dialog can be seen to work from the
    // values passed to it and not from the dossier.
    t.Domaine = QStringLiteral("Mon domaine");
    TTdbConfig c =
        LireConfig(QStringLiteral(R"({"filtres": {"periode": "personnalisee", "comparaison": "aucune"},
                           "rafraichissement": {"minutes": 90, "surModification": false}})"));
    ASSERT_EQ(c.Minutes, 90);
    // the reader already takes a stored custom period as the current month; a definition being
    // configured may still hold one
    c.Periode = tpPersonnalisee;
    TFrKvTdbProprietes *f = Ouvrir(tpmModifier, t, c);
    EXPECT_EQ(f->TitleForm(), QStringLiteral("Propriétés du tableau de bord"));
    EXPECT_EQ(f->CbDomaine()->currentText(), QStringLiteral("Mon domaine"));
    EXPECT_EQ(Textes(f->CbDomaine()), TdbDomaines());
    // The combo offers just the first eight labels, and the custom period set above is shown as
    // the current month.
    EXPECT_EQ(Textes(f->CbPeriode()), TdbPeriodeLibelles().mid(0, 8));
    EXPECT_EQ(f->CbPeriode()->currentText(), QStringLiteral("Mois en cours"));
    EXPECT_EQ(f->CbComparaison()->currentText(), QStringLiteral("Sans comparaison"));
    // The stored 90 minutes is none of the usual intervals, so it gets an entry of its own at the
    // end. Without it the combo could not show the value, nor a save return it unchanged.
    EXPECT_EQ(Textes(f->CbMinutes()),
              (QStringList{"Jamais", "Toutes les minutes", "Toutes les 2 minutes", "Toutes les 5 minutes",
                           "Toutes les 10 minutes", "Toutes les 15 minutes", "Toutes les 30 minutes",
                           "Toutes les heures", "Toutes les 90 minutes"}));
    EXPECT_EQ(f->CbMinutes()->currentText(), QStringLiteral("Toutes les 90 minutes"));
    EXPECT_FALSE(f->ChkModification()->isChecked());
    // Filling the editors does not count as a user change, even where the shown period differs
    // from the one received.
    EXPECT_FALSE(f->ModifiedByUser());

    f->MmDescription()->SetEditValue(QStringLiteral("  Nouvelle description  "));
    // The enum value serves directly as the item index, so the combo's order has to follow the
    // order of the enum.
    f->CbComparaison()->SetItemIndex(tcPrecedente);
    TScriptedPrompts prompts;
    Fenetre->btValiderClick();
    EXPECT_EQ(Fenetre->ModalResult(), mrOk);
    const TTdbProprietesInfoParams *p = f->Params();
    // The period shown in place of the custom one is what validation returns, although the user
    // never touched that combo.
    EXPECT_EQ(p->Config.Periode, tpMoisEnCours);
    EXPECT_EQ(p->Config.Comparaison, tcPrecedente);
    EXPECT_EQ(p->Config.Minutes, 90);
    EXPECT_FALSE(p->Config.SurModification);
    EXPECT_EQ(p->Tableau.Description, QStringLiteral("Nouvelle description"));
    EXPECT_EQ(p->Tableau.Id, GuidGestion(ProprietesSource));
    // this mode writes nothing: the dashboard window saves later
    EXPECT_EQ(Lire(QStringLiteral("SELECT description FROM tdb_tableau")), QStringLiteral("Sa description"));
}

TEST_F(TdbProprietesTest, TheDossiersRefusalOfACreationKeepsTheDialogOpen) {
    Inserer(ProprietesSource, "PRIS", QStringLiteral("Déjà là"));
    TFrKvTdbProprietes *f = Ouvrir(tpmNouveau);
    f->EdTitre()->SetEditValue(QStringLiteral("Nouveau"));
    // Typed in small letters on purpose: the code is put in capitals before it reaches the
    // dossier, hence the clash with PRIS and the capitals quoted in the message.
    f->EdCode()->SetEditValue(QStringLiteral("pris"));
    TScriptedPrompts prompts({TPromptResult::OK});
    Fenetre->btValiderClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(
        prompts.Asked()[0].Text,
        QStringLiteral("Le tableau de bord n'est pas enregistré :\r\nLe code « PRIS » est déjà celui d'un "
                       "autre tableau de bord."));
    EXPECT_EQ(Fenetre->ModalResult(), mrNone);
    // An id left by the failed attempt would make a creation look like an existing dashboard; it
    // stays empty until a save succeeds.
    EXPECT_TRUE(f->Params()->Tableau.Id.IsEmpty());

    f->EdCode()->SetEditValue(QStringLiteral("LIBRE"));
    Fenetre->btValiderClick();
    // Still the one message of the first attempt, since the same prompt object covers both saves.
    EXPECT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(Fenetre->ModalResult(), mrOk);
    EXPECT_FALSE(f->Params()->Tableau.Id.IsEmpty());
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau")), QStringLiteral("2"));
}

TEST_F(TdbProprietesTest, ANewDashboardIsSavedEmptyThenOpened) {
    TScriptedPrompts prompts;
    // Cancelled: nothing is created.
    RepondreAuDialogue([](TFoBase *w) { w->close(); });
    EXPECT_TRUE(NouveauTableauBord().IsEmpty());
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau")), QStringLiteral("0"));

    // A new dashboard starts from these defaults, checked before anything is typed because the
    // callback runs while the dialog is open.
    RepondreAuDialogue([](TFoBase *w) {
        auto *f = static_cast<TFoKvTdbProprietes *>(w)->FrameProprietes();
        EXPECT_EQ(f->CbPeriode()->currentText(), QStringLiteral("Mois en cours"));
        EXPECT_EQ(f->CbComparaison()->currentText(), QStringLiteral("Même période N-1"));
        EXPECT_EQ(f->CbMinutes()->currentText(), QStringLiteral("Jamais"));
        EXPECT_TRUE(f->ChkModification()->isChecked());
        f->EdTitre()->SetEditValue(QStringLiteral("Trésorerie – Sud"));
        // setEditText puts free text in the combo, without choosing an item of its list.
        f->CbDomaine()->setEditText(QStringLiteral("Trésorerie"));
        w->btValiderClick();
    });
    const TGUID id = NouveauTableauBord();
    ASSERT_FALSE(id.IsEmpty());
    const QString cle = GUIDToString(id).mid(1, 36);
    // The code was never typed: it comes from the title, with the accent dropped and the spaced
    // dash reduced to one. The boolean turns into the text "false" when concatenated.
    EXPECT_EQ(
        Lire(QStringLiteral("SELECT code || '|' || titre || '|' || domaine || '|' || modele FROM tdb_tableau "
                            "WHERE id = '%1'")
                 .arg(cle)),
        QStringLiteral("TRESORERIE-SUD|Trésorerie – Sud|Trésorerie|false"));
    // Lire gives an empty text when the key is absent, so "[]" proves that an empty list of rows
    // was really written.
    EXPECT_EQ(Lire(QStringLiteral("SELECT config -> 'lignes' FROM tdb_tableau WHERE id = '%1'").arg(cle)),
              QStringLiteral("[]"));
    EXPECT_EQ(FenetresTableau(id), 1);
}

TEST_F(TdbProprietesTest, ADuplicateIsAFreeCopyNeverAModelAndOpens) {
    const QString lignes =
        QStringLiteral(R"([{"elements": [{"type": "kpi", "source": "ventes", "titre": "CA"}]}])");
    // "Copie de " has 9 characters, so with 75 more the proposed title would reach 84. It is cut
    // to 80, which keeps 71 of the T's.
    const QString titre = QString(75, QLatin1Char('T'));
    Inserer(
        ProprietesSource, "VENTES", titre, true,
        QStringLiteral(R"({"version": 1, "rafraichissement": {"minutes": 10}, "lignes": %1})").arg(lignes));
    // With VENTES-COPIE and ventes-copie2 both taken, the first free code is VENTES-COPIE3. The
    // second is in small letters to show that the search for a free code ignores case.
    Inserer("0190cccc-0000-7000-8000-000000000002", "VENTES-COPIE", QStringLiteral("Une"));
    Inserer("0190cccc-0000-7000-8000-000000000003", "ventes-copie2", QStringLiteral("Deux"));
    // The source gets a group of its own, so that the check of the copy's groups further down
    // would reveal one carried over.
    ExecAdmin(QStringLiteral(
                  "DELETE FROM usergroups WHERE nom = 'Essai-copie';"
                  "INSERT INTO usergroups (nom) VALUES ('Essai-copie');"
                  "INSERT INTO tdb_tableau_groupe SELECT '%1', id FROM usergroups WHERE nom = 'Essai-copie'")
                  .arg(QLatin1String(ProprietesSource)));
    // The one answer is meant for the unreadable source at the end; the duplication itself must
    // not use it.
    TScriptedPrompts prompts({TPromptResult::OK});
    // An open list shows the copy once it is saved.
    TFoKvListeTableauxBord *liste = OuvrirListeTableauxBord();
    ASSERT_TRUE(liste);
    // Counted before the copy is made, so the later check needs no assumption on how many rows the
    // list shows.
    const int lignesAvant = liste->FrameListe()->view()->DataController()->RecordCount();

    RepondreAuDialogue([&](TFoBase *w) {
        auto *f = static_cast<TFoKvTdbProprietes *>(w)->FrameProprietes();
        EXPECT_EQ(f->TitleForm(), QStringLiteral("Dupliquer un tableau de bord"));
        EXPECT_EQ(f->EdCode()->text(), QStringLiteral("VENTES-COPIE3"));
        EXPECT_EQ(f->EdTitre()->text(), (QStringLiteral("Copie de ") + titre).left(80));
        EXPECT_EQ(f->CbMinutes()->currentText(), QStringLiteral("Toutes les 10 minutes"));
        w->btValiderClick();
    });
    const TGUID id = DupliquerTableauBord(GuidGestion(ProprietesSource));
    ASSERT_FALSE(id.IsEmpty());
    const QString cle = GUIDToString(id).mid(1, 36);
    EXPECT_EQ(Lire(QStringLiteral(
                       "SELECT code || '|' || length(titre) || '|' || description || '|' || domaine || '|' "
                       "|| modele FROM tdb_tableau WHERE id = '%1'")
                       .arg(cle)),
              QStringLiteral("VENTES-COPIE3|80|Sa description|Ventes|false"));
    // Concatenating NULL gives NULL, so a missing source or title would empty the whole text
    // instead of passing unnoticed.
    EXPECT_EQ(
        Lire(QStringLiteral("SELECT jsonb_array_length(config -> 'lignes') || '|' || "
                            "(config #>> '{lignes,0,elements,0,source}') || '|' || "
                            "(config #>> '{lignes,0,elements,0,titre}') FROM tdb_tableau WHERE id = '%1'")
                 .arg(cle)),
        QStringLiteral("1|ventes|CA"));
    // the source's groups are not copied: the copy is shared with its creator's group alone
    EXPECT_EQ(
        Lire(QStringLiteral("SELECT string_agg(g.nom, ',') FROM tdb_tableau_groupe tg JOIN usergroups g "
                            "ON g.id = tg.usergroup_id WHERE tg.tableau_id = '%1'")
                 .arg(cle)),
        QStringLiteral("TESTS"));
    EXPECT_EQ(liste->FrameListe()->view()->DataController()->RecordCount(), lignesAvant + 1);
    EXPECT_EQ(FenetresTableau(id), 1);

    // A source that cannot be read: the reason, and no dialog.
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // No dialog answer is registered for this call: the reading fails first, and the empty id
    // tells the caller that nothing was created.
    EXPECT_TRUE(DupliquerTableauBord(GuidGestion("0190cccc-0000-7000-8000-0000000000ff")).IsEmpty());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Le tableau de bord ne peut pas être lu :\r\nTableau de bord introuvable"));
}

TEST_F(TdbProprietesTest, PropertiesComeBackOnlyWhenValidated) {
    TTdbTableau t;
    t.Titre = QStringLiteral("Ventes");
    t.Code = QStringLiteral("VENTES");
    TTdbConfig c = LireConfig(QStringLiteral("{}"));
    TScriptedPrompts prompts;
    // The title is changed before closing, so the test shows that typed input is dropped, not
    // merely that nothing was typed.
    RepondreAuDialogue([](TFoBase *w) {
        static_cast<TFoKvTdbProprietes *>(w)->FrameProprietes()->EdTitre()->SetEditValue(
            QStringLiteral("Autre"));
        w->close();
    });
    // Both arguments serve as input and output; on a refusal they must come back as they went in.
    EXPECT_FALSE(ProprietesTableauBord(t, c));
    EXPECT_EQ(t.Titre, QStringLiteral("Ventes"));
    RepondreAuDialogue([](TFoBase *w) {
        auto *f = static_cast<TFoKvTdbProprietes *>(w)->FrameProprietes();
        f->EdTitre()->SetEditValue(QStringLiteral("Autre"));
        // Item 7 is "Toutes les heures", counting from "Jamais" at 0, hence the 60 minutes
        // expected below.
        f->CbMinutes()->SetItemIndex(7);
        w->btValiderClick();
    });
    EXPECT_TRUE(ProprietesTableauBord(t, c));
    EXPECT_EQ(t.Titre, QStringLiteral("Autre"));
    // A new title leaves the code alone here, since this mode never proposes one.
    EXPECT_EQ(t.Code, QStringLiteral("VENTES"));
    EXPECT_EQ(c.Minutes, 60);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // The routine gives its values back to the caller and creates no row itself.
    EXPECT_EQ(Lire(QStringLiteral("SELECT count(*) FROM tdb_tableau")), QStringLiteral("0"));
}
