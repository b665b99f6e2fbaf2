// The custom sources over a real dossier, offscreen: the editor (code from the title, the parts
// a base source shows, the checks of a save in their order, stored values no longer offered) and
// the list (its three buttons under the group's rights, a source deleted meanwhile, deleting).

#include "dashboards/editors/TdbSource.h"
#include "dashboards/windows/ListeTdbSources.h"

#include "dashboards/definition/TdbCatalogue.h"
#include "dashboards/engine/TdbSources.h"
#include "data/KvPgDataBase.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

namespace {

// Exercises the editor and the list of custom sources on rows of tdb_variante, with two article
// families as filter values. Editer builds an editor over a variant, Choisir and Cocher fill it,
// and Enregistrer clicks the save button and returns the warning, if there was one. OuvrirListe
// loads the list, whose buttons act on the focused row and must be followed by Attendre before the
// rows are counted. The catalogue read by TrouverSource is cached, so the fixture clears it on
// both sides of a test. Rights come from a function that looks up the set Interdites, which a test
// may change at any moment.
const char *const SrcFamBoissons = "0190c38b-0000-7000-8000-000000000001";
const char *const SrcFamEpicerie = "0190c38b-0000-7000-8000-000000000002";

TGUID GSrc(const char *ATexte) {
    return TextToGuid(QLatin1String(ATexte));
}

class TdbSourcesFenetres : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Variants are removed so that each test starts with an empty list, while the families may
        // already exist from an earlier test, which ON CONFLICT tolerates.
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM tdb_variante;"
                "INSERT INTO catarticle (id, categorie) VALUES ('%1', 'Boissons'), ('%2', 'Épicerie')"
                " ON CONFLICT DO NOTHING;")
                .arg(QLatin1String(SrcFamBoissons), QLatin1String(SrcFamEpicerie)));
        // The DELETE above goes straight to the table, behind the catalogue's back, so its cache
        // has to be cleared by hand.
        ViderCacheSources();
        FAutorisation = RegistreActions().Autorisation();
        // The function holds this fixture and reads the set at each call, so a change of
        // Interdites applies at once to windows already open. The former function is kept and must
        // be put back before the fixture dies.
        RegistreActions().SetAutorisation([this](const QString &AId) { return !Interdites.contains(AId); });
    }
    void TearDown() override {
        // The windows are destroyed while the dossier and the rights they use are still in place.
        // Deleting null is harmless, so a test that opened only one of them, or set the pointer
        // back to null, needs nothing more.
        delete Editeur;
        delete Liste;
        QCoreApplication::processEvents();
        RegistreActions().SetAutorisation(FAutorisation);
        ViderCacheSources();
        PgDossierTest::TearDown();
    }

    // Does not free an editor opened earlier: a test that opens a second one deletes the first
    // itself.
    TFrKvTdbSource *Editer(const TTdbVariante &AVariante) {
        TTdbSourceInfoParams p;
        p.Variante = AVariante;
        Editeur =
            TFoBase::Create<TFoKvTdbSource>(nullptr, &p, true, InfoParamsClassOf<TTdbSourceInfoParams>());
        return Editeur->SourceFrame();
    }
    // Item i of the combo stands for element i of Sources(), so a source is picked by its code
    // without assuming its position. An unknown code marks the test as failed but lets it go on.
    static void Choisir(TFrKvTdbSource *f, const QString &ACode) {
        for (int i = 0; i < f->Sources().size(); ++i)
            if (f->Sources().at(i).Code == ACode) {
                f->CbSource()->SetItemIndex(i);
                return;
            }
        ADD_FAILURE() << "no source " << ACode.toStdString();
    }
    // Both flags are required, the item's own and its effective visibility, so that a control
    // counts as shown only if neither hides it.
    static bool Montre(TFrKvTdbSource *f, QWidget *AControle) {
        return f->ItemDe(AControle)->Visible() && f->ItemDe(AControle)->ActuallyVisible();
    }
    // The items of a filter list as "label" or "[x] label".
    static QStringList Items(TFrKvTdbSource *f, int AFiltre) {
        QStringList r;
        QListWidget *l = f->LstFiltre(AFiltre);
        for (int i = 0; i < l->count(); ++i)
            r << (l->item(i)->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QString()) +
                     l->item(i)->text();
        return r;
    }
    // The label must match exactly; a label not found fails the test instead of silently ticking
    // nothing.
    static void Cocher(TFrKvTdbSource *f, int AFiltre, const QString &ALibelle) {
        QListWidget *l = f->LstFiltre(AFiltre);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == ALibelle) {
                l->item(i)->setCheckState(Qt::Checked);
                return;
            }
        ADD_FAILURE() << "no item " << ALibelle.toStdString();
    }
    // Saves through the window's button; the warning shown, empty when it was saved.
    QString Enregistrer() {
        // One OK is ready for a possible warning, and the script lasts for this save alone, so
        // messages of earlier attempts never mix in.
        TScriptedPrompts prompts({TPromptResult::OK});
        Editeur->btValiderClick();
        return prompts.Asked().isEmpty() ? QString() : prompts.Asked().constFirst().Text;
    }
    // A variant complete enough to be saved: a base source, a code, a title and one filter. The
    // title is derived from the code, "boissons" giving "Source boissons".
    TTdbVariante Familles(const QString &ACode, const QList<TGUID> &AIds) {
        TTdbVariante v;
        v.Code = ACode;
        v.Source = QStringLiteral("ventes");
        v.Titre = QStringLiteral("Source ") + ACode;
        v.Filtres = {{QStringLiteral("familles"), AIds}};
        return v;
    }

    TFrKvListeTdbSources *OuvrirListe() {
        TBasekvSqlGridInfoParams p;
        Liste = TFoBase::Create<TFoKvListeTdbSources>(nullptr, &p, false,
                                                      InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        TFrKvListeTdbSources *f = Liste->Frame();
        Attendre(f);
        return f;
    }
    // Once the loading has ended, several rounds of events are run, because handling one posted
    // event can post another. Counting rows earlier could read the state before the refresh.
    static void Attendre(TFrKvListeTdbSources *f) {
        f->TerminerChargement();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    static int Lignes(TFrKvListeTdbSources *f) { return f->view()->DataController()->RecordCount(); }

    QSet<QString> Interdites;
    TFoKvTdbSource *Editeur = nullptr;
    TFoKvListeTdbSources *Liste = nullptr;
    TErreursEnregistrees Erreurs;

private:
    // The rights function found at the start, given back in TearDown.
    TVelmorAutorisation FAutorisation;
};

TEST_F(TdbSourcesFenetres, TheCodeFollowsTheTitleUntilTyped) {
    TFrKvTdbSource *f = Editer(TTdbVariante());
    EXPECT_EQ(Editeur->windowTitle(), QStringLiteral("Nouvelle source personnalisée"));
    EXPECT_TRUE(f->LblAide()->text().startsWith(QStringLiteral("Une source personnalisée adapte")));
    EXPECT_TRUE(f->CbSource()->isEnabled());
    // Nothing is chosen in advance, which is why the first save check below can ask for a base
    // source.
    EXPECT_EQ(f->CbSource()->ItemIndex(), -1);
    EXPECT_EQ(f->LblSource()->text(), QStringLiteral("Choisissez la source livrée à adapter."));
    // Only delivered sources are offered as a base, so a custom source cannot be built on another
    // one.
    for (const TTdbSource &s : f->Sources())
        EXPECT_FALSE(s.Perso);
    EXPECT_EQ(f->CbSource()->ItemText(0), QStringLiteral("Ventes — Chiffre d'affaires"));
    EXPECT_FALSE(f->ModifiedByUser());

    f->EdTitre()->SetEditValue(QStringLiteral("Clients fidèles — Été 2025 !"));
    // Each run of spaces and punctuation becomes one dash, and the final " !" leaves none behind.
    // The small è becomes e, whereas the capital É gives no letter, so "Été" leaves "te".
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("clients-fideles-te-2025"));
    EXPECT_FALSE(f->CodeSaisi());
    f->EdCode()->SetEditValue(QStringLiteral("Fideles"));
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("fideles")) << "forced to lower case";
    EXPECT_TRUE(f->CodeSaisi());
    f->EdTitre()->SetEditValue(QStringLiteral("Autre titre"));
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("fideles"));
    // Set to null right after the deletion, otherwise TearDown would free the same window twice.
    delete Editeur;
    Editeur = nullptr;

    // An existing source keeps its base source and code.
    TTdbVariante v = Familles(QStringLiteral("boissons"), {GSrc(SrcFamBoissons)});
    // The id returned by the save is what makes the editor treat the variant as an existing
    // source, with its base and code locked.
    v.Id = EnregistrerVariante(v);
    f = Editer(v);
    EXPECT_EQ(Editeur->windowTitle(), QStringLiteral("Source personnalisée « Source boissons »"));
    EXPECT_FALSE(f->CbSource()->isEnabled());
    EXPECT_FALSE(f->EdCode()->isEnabled());
    EXPECT_EQ(f->CbSource()->currentText(), QStringLiteral("Ventes — Chiffre d'affaires"));
    f->EdTitre()->SetEditValue(QStringLiteral("Tout autre chose"));
    EXPECT_EQ(f->EdCode()->text(), QStringLiteral("boissons"));
}

TEST_F(TdbSourcesFenetres, TheBaseSourceDecidesWhatIsShown) {
    TFrKvTdbSource *f = Editer(TTdbVariante());
    Choisir(f, QStringLiteral("ventes"));
    EXPECT_TRUE(Montre(f, f->CbCa()));
    EXPECT_FALSE(Montre(f, f->EdJours())) << "a source without days";
    for (int i = 0; i < TFrKvTdbSource::NbFiltres; ++i)
        EXPECT_TRUE(Montre(f, f->LstFiltre(i))) << i;
    // Filter 3 is the one for article families; the other tests rely on this index.
    EXPECT_EQ(f->ItemDe(f->LstFiltre(3))->Caption(), QStringLiteral("Familles d'articles"));
    // A tick and a turnover kind are set first, so that the change of base source has one thing to
    // clear and one to keep.
    Cocher(f, 3, QStringLiteral("Boissons"));
    f->CbCa()->SetItemIndex(2);

    // Another base source: its own filters only, unchecked; the turnover kind kept as shown.
    Choisir(f, QStringLiteral("stock_dormant"));
    EXPECT_FALSE(Montre(f, f->CbCa()));
    EXPECT_TRUE(Montre(f, f->EdJours()));
    // The caption carries the default of the chosen source, and 0 in the field stands for that
    // default.
    EXPECT_EQ(f->ItemDe(f->EdJours())->Caption(), QStringLiteral("Nombre de jours (0 : 90 par défaut)"));
    EXPECT_FALSE(Montre(f, f->LstFiltre(0)));
    EXPECT_TRUE(Montre(f, f->LstFiltre(3)));
    EXPECT_FALSE(Items(f, 3).join(QLatin1Char('|')).contains(QStringLiteral("[x]")));
    // The combo is hidden for this source but keeps its choice, which would show again on going
    // back to a source that uses it.
    EXPECT_EQ(f->CbCa()->ItemIndex(), 2);

    // A source without anything to fix shows neither group.
    Choisir(f, QStringLiteral("tresorerie"));
    EXPECT_FALSE(f->GrpReglages()->Visible());
    EXPECT_FALSE(f->GrpFiltres()->Visible());
}

TEST_F(TdbSourcesFenetres, ASaveIsCheckedInOrderAndKeepsTheWindowOpen) {
    TFrKvTdbSource *f = Editer(TTdbVariante());
    const QString codeInvalide = QStringLiteral("Code invalide : lettres minuscules sans accent, chiffres et "
                                                "tiret, 40 caractères au plus, en commençant par "
                                                "une lettre ou un chiffre.");
    // The rows build on each other: each one adds to the same editor just what the previous
    // refusal asked for. Their order is therefore the order of the checks, and moving a row would
    // change the expected messages. "Été" is refused because small letters do not remove the
    // accents.
    const struct {
        const char *Nom;
        std::function<void()> Saisie;
        QString Refus;
    } cas[] = {
        {"no base source", [] {}, QStringLiteral("Choisissez la source livrée à adapter.")},
        {"no title", [&] { Choisir(f, QStringLiteral("ventes")); },
         QStringLiteral("Le titre de la source personnalisée est obligatoire.")},
        {"leading dash",
         [&] {
             f->EdTitre()->SetEditValue(QStringLiteral("Stock"));
             f->EdCode()->SetEditValue(QStringLiteral("-stock"));
         },
         codeInvalide},
        {"accented", [&] { f->EdCode()->SetEditValue(QStringLiteral("Été")); }, codeInvalide},
        {"nothing fixed", [&] { f->EdCode()->SetEditValue(QStringLiteral("stock")); },
         QStringLiteral("Fixez au moins un réglage ou cochez au moins un filtre : sans eux, la source "
                        "personnalisée serait la source livrée.")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Saisie();
        EXPECT_EQ(Enregistrer(), c.Refus);
        EXPECT_TRUE(f->InfoParams()->flgError);
        EXPECT_EQ(Editeur->ModalResult(), mrNone);
    }
    // One family alone is enough; the catalogue lists the source at once.
    Cocher(f, 3, QStringLiteral("Épicerie"));
    EXPECT_EQ(Enregistrer(), QString());
    // Refers to data inside the editor, so it may be read only until that window is deleted below.
    const TTdbVariante &v = f->Params()->Variante;
    EXPECT_FALSE(v.Id.IsEmpty());
    EXPECT_EQ(v.Code, QStringLiteral("stock"));
    EXPECT_EQ(v.Ca, tcaDefaut);
    EXPECT_EQ(v.Valeurs(QStringLiteral("familles")), QList<TGUID>{GSrc(SrcFamEpicerie)});
    TTdbSource s;
    // The catalogue names a custom source "perso." followed by its code. The cache is not cleared
    // here, so the save itself must make the new source visible.
    EXPECT_TRUE(TrouverSource(QStringLiteral("perso.stock"), s));

    // The same code again: the dossier's refusal, its first line.
    delete Editeur;
    Editeur = nullptr;
    f = Editer(TTdbVariante());
    Choisir(f, QStringLiteral("ventes"));
    // The title alone proposes the code "stock", which is already taken.
    f->EdTitre()->SetEditValue(QStringLiteral("Stock"));
    // Fixes one setting so that the editor's own checks pass and the save gets as far as the
    // dossier.
    f->CbCa()->SetItemIndex(1);
    EXPECT_EQ(Enregistrer(),
              QStringLiteral("La source personnalisée n'est pas enregistrée :\n"
                             "Le code « stock » est déjà celui d'une autre source personnalisée."));
}

TEST_F(TdbSourcesFenetres, DaysAreCappedAndStoredValuesNoLongerOfferedStayChecked) {
    TFrKvTdbSource *f = Editer(TTdbVariante());
    Choisir(f, QStringLiteral("stock_dormant"));
    f->EdTitre()->SetEditValue(QStringLiteral("Dormant long"));
    f->EdJours()->setValue(5000);
    EXPECT_EQ(Enregistrer(), QString());
    // The excess is brought down to the ceiling without a warning: 5000 becomes 3650.
    EXPECT_EQ(f->Params()->Variante.Jours, 3650);
    delete Editeur;
    Editeur = nullptr;

    TTdbVariante v = Familles(QStringLiteral("familles"), {GSrc(SrcFamBoissons)});
    v.Id = EnregistrerVariante(v);
    // A fresh id that matches no family. It is added after the variant was saved, so the editor
    // learns of it only from the variant it is given.
    const TGUID disparue = TGUID::New();
    v.Filtres = {{QStringLiteral("familles"), {GSrc(SrcFamBoissons), disparue}}};
    f = Editer(v);
    const QStringList items = Items(f, 3);
    EXPECT_TRUE(items.contains(QStringLiteral("[x] Boissons")));
    EXPECT_TRUE(items.contains(QStringLiteral("Épicerie")));
    // A value without a label is still listed, after the offered ones and checked. Ids follows the
    // same order as the items, which is why its last entry is the unknown id.
    EXPECT_EQ(items.last(), QStringLiteral("[x] (valeur non proposée)"));
    EXPECT_EQ(f->Ids(3).last(), disparue);
    EXPECT_EQ(Enregistrer(), QString());
    EXPECT_EQ(f->Params()->Variante.Valeurs(QStringLiteral("familles")),
              QList<TGUID>({GSrc(SrcFamBoissons), disparue}))
        << "sent again unless unchecked";
}

TEST_F(TdbSourcesFenetres, TheListButtonsCheckTheirRightsAndTheRowStillThere) {
    TTdbVariante v = Familles(QStringLiteral("boissons"), {GSrc(SrcFamBoissons)});
    v.Id = EnregistrerVariante(v);
    TFrKvListeTdbSources *f = OuvrirListe();
    EXPECT_EQ(Liste->windowTitle(), QStringLiteral("Sources personnalisées des tableaux de bord"));
    ASSERT_EQ(Lignes(f), 1);
    // The buttons work on the focused row, so one has to be focused before any click.
    f->view()->DataController()->SetFocusedRecordIndex(0);
    EXPECT_EQ(f->SourceSelectionnee(), v.Id);

    // A group without the configuration right is refused on each button, shown or not.
    Interdites = {QStringLiteral("gestion.tableaux-de-bord-configurer")};
    const struct {
        std::function<void()> Clic;
        const char *Operation;
    } boutons[] = {
        {[f] { f->btNouvelleClick(); }, "créer des sources personnalisées"},
        {[f] { f->btModifierClick(); }, "modifier les sources personnalisées"},
        {[f] { f->btSupprimerClick(); }, "supprimer les sources personnalisées"},
    };
    for (const auto &b : boutons) {
        SCOPED_TRACE(b.Operation);
        // A new script for each button, so exactly one refusal is expected per click.
        TScriptedPrompts prompts({TPromptResult::OK});
        b.Clic();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit de ") +
                      QString::fromUtf8(b.Operation) + QStringLiteral("."));
    }
    // The refused deletion left the row in place.
    EXPECT_EQ(Lignes(f), 1);
    // The right is given back first; otherwise the next click would stop at the refusal and never
    // notice the missing row.
    Interdites.clear();

    // Deleted by another user meanwhile: the information, and the list read again.
    db->ExecuteDirect(QStringLiteral("DELETE FROM tdb_variante"));
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        f->btModifierClick();
        // The list is read again after the message, so its events must run before the row count
        // means anything.
        Attendre(f);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Cette source personnalisée n'existe plus (supprimée entre-temps ?)."));
        EXPECT_EQ(Lignes(f), 0);
    }
}

TEST_F(TdbSourcesFenetres, NewAndDeleteThroughTheList) {
    TFrKvListeTdbSources *f = OuvrirListe();
    EXPECT_EQ(Lignes(f), 0);
    // bound to the catalogue, the buttons keep the list's captions
    EXPECT_EQ(f->btNouvelle()->Caption(), QStringLiteral("Nouvelle source"));
    EXPECT_EQ(f->btSupprimer()->Caption(), QStringLiteral("Supprimer la source"));
    TScriptedPrompts aucune;
    // Registered before the click, because btNouvelleClick opens the dialog and comes back only
    // after it has closed.
    RepondreAuDialogue([](TFoBase *w) {
        TFrKvTdbSource *e = static_cast<TFoKvTdbSource *>(w)->SourceFrame();
        for (int i = 0; i < e->Sources().size(); ++i)
            if (e->Sources().at(i).Code == QLatin1String("ventes"))
                e->CbSource()->SetItemIndex(i);
        e->EdTitre()->SetEditValue(QStringLiteral("CA livré"));
        e->CbCa()->SetItemIndex(2);
        w->btValiderClick();
    });
    f->btNouvelleClick();
    Attendre(f);
    EXPECT_TRUE(aucune.Asked().isEmpty());
    ASSERT_EQ(Lignes(f), 1);
    // The code was not typed: "CA livré" gives "ca-livre", accent dropped and space turned into a
    // dash.
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("CODE"), 0).toString(), QStringLiteral("ca-livre"));
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("RESUME"), 0).toString(),
              QStringLiteral("CA livré"));
    TTdbSource s;
    EXPECT_TRUE(TrouverSource(QStringLiteral("perso.ca-livre"), s));

    // This focus also serves the second click, since answering No leaves the row where it is.
    f->view()->DataController()->SetFocusedRecordIndex(0);
    {
        // The block ends this script before the next one is created, so the No cannot answer the
        // second question.
        TScriptedPrompts prompts({TPromptResult::No});
        f->btSupprimerClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral(
                      "Supprimer la source personnalisée « CA livré » ? Elle ne sera plus proposée et les "
                      "éléments des tableaux de bord qui l'utilisent ne seront plus affichés."));
        Attendre(f);
        EXPECT_EQ(Lignes(f), 1);
    }
    TScriptedPrompts prompts({TPromptResult::Yes});
    f->btSupprimerClick();
    Attendre(f);
    EXPECT_EQ(Lignes(f), 0);
    // A deletion through the list also removes the source from the catalogue, again without
    // clearing the cache by hand.
    EXPECT_FALSE(TrouverSource(QStringLiteral("perso.ca-livre"), s));
    EXPECT_TRUE(Erreurs.Rapports.isEmpty());
}

} // namespace
