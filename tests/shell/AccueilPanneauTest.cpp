// The widget column of the home page over a real dossier, offscreen: lines capped by the model
// with lists never taller than ten lines, favourites among the recents and sorted by label, a
// hidden widget still counted in the ranks, the menus of both modes, a failing list beside the
// others, and the opening of a line by its nature with its failure box.

#include "tests/shell/AccueilEssai.h"

#include "framework/documents/ServicesDocuments.h"
#include "platform/layout/LayoutControl.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/Fakes.h"

#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The literals hold accents and French quotes as UTF-8 bytes, so they are decoded as such before
// being compared with the QString texts of the page.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Pads n to twelve decimal digits, like the lpad in SetUp, so Article(60) ends in 000000000060 and
// is the id of the row with code A60.
TGUID Article(int n) {
    return TextToGuid(QStringLiteral("0190aaaa-0000-7000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Seeds the dossier with known articles and recent items, and gives two ways to read a widget:
// Libelles looks at its line data, Texte at its tree, where a message can stand while the data is
// empty.
class AccueilPanneau : public AccueilEssai {
protected:
    void SetUp() override {
        AccueilEssai::SetUp();
        // Without a main window there is nothing to open later, so the dossier is left as it is.
        if (!principale)
            return;
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        // 60 articles opened one after the other: article 60 is the most recent
        db->ExecuteDirect(QStringLiteral(
            "delete from article;"
            "insert into article (id, codearticle, designation) select "
            "('0190aaaa-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid, 'A' || g, 'Article ' || g "
            "from generate_series(1, 60) g;"
            "insert into accueil_element (nature, objet_id, dateacces) select 'article', "
            "('0190aaaa-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid, "
            "timestamptz '2026-01-01' + g * interval '1 minute' from generate_series(1, 60) g;"));
    }
    // Keeps the order of Lignes, so one comparison checks both the labels and their sorting.
    static QStringList Libelles(const TAccueilWidgetAffiche &AWidget) {
        QStringList l;
        for (const TAccueilLigne &x : AWidget.Lignes)
            l << x.Libelle;
        return l;
    }
    // A missing row gives an empty string, so the expectation fails with a readable difference
    // instead of following a null pointer.
    static QString Texte(const TAccueilWidgetAffiche &AWidget, int ALigne, int AColonne = 0) {
        QTreeWidgetItem *n = AWidget.Liste->topLevelItem(ALigne);
        return n ? n->text(AColonne) : QString();
    }
};

TEST_F(AccueilPanneau, LinesFollowTheModelsMaximumInListsAtMostTenLinesHigh) {
    // The three sections differ only in max: 50, absent and 5. They are stored before the page is
    // opened, since its widgets are built from them.
    Stocker(
        R"({"sections":[{"titre":"Cinquante","type":"recents","max":50},{"titre":"Défaut","type":"recents"},)"
        R"({"titre":"Cinq","type":"recents","max":5}]})");
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Widgets().size(), 3u);
    // Heights at 96 dpi: 19 for each visible row plus 6 for the list. Fifty lines stay in the tree
    // but still give 196, the same as ten, while five give 101.
    const struct { int lignes, hauteur; } attendu[] = {{50, 10 * 19 + 6}, {10, 10 * 19 + 6}, {5, 5 * 19 + 6}};
    // The list height follows the dpi of the layout: at 120 dpi the factor is 1.25 and 196 becomes
    // 245.
    const qreal echelle = f->LayoutBase()->logicalDpiY() / 96.0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TAccueilWidgetAffiche &w = *f->Widgets().at(i);
        EXPECT_EQ(w.Lignes.size(), attendu[i].lignes);
        EXPECT_EQ(w.Liste->topLevelItemCount(), attendu[i].lignes);
        EXPECT_EQ(w.Liste->maximumHeight(), qRound(attendu[i].hauteur * echelle));
        EXPECT_EQ(w.Rang, i + 1);
        // value(0) yields a default line if the list is empty, so the check fails without reading
        // out of range.
        EXPECT_EQ(w.Lignes.value(0).Libelle, QStringLiteral("Article 60")) << "most recent first";
        EXPECT_EQ(w.Lignes.value(0).Detail, QStringLiteral("A60"));
    }
    EXPECT_TRUE(f->GrpWidgets()->Visible());
}

TEST_F(AccueilPanneau, AFavouriteStaysInTheRecentsAndFavouritesAreSortedByLabel) {
    // With these names the order by label, Acier then zinc, is the reverse of the order by date,
    // so one sort cannot pass for the other.
    db->ExecuteDirect(QStringLiteral("update article set designation = 'zinc' where codearticle = 'A60';"
                                     "update article set designation = 'Acier' where codearticle = 'A58';"));
    Stocker(
        R"({"sections":[{"titre":"Récents","type":"recents","max":5},{"titre":"Favoris","type":"favoris"}]})");
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Widgets().size(), 2u);
    TAccueilWidgetAffiche *recents = f->Widgets().at(0).get();
    // Nothing is marked yet, so the favourites widget keeps its place and its first row carries a
    // hint in place of a line.
    EXPECT_EQ(Texte(*f->Widgets().at(1), 0),
              U("Aucun favori : clic droit sur un récent, « Ajouter aux favoris »"));
    EXPECT_TRUE(f->Widgets().at(1)->Liste->isColumnHidden(1)) << "no detail column without lines";

    // "Ajouter aux favoris" on the first and third recent lines, through the menu
    for (int ligne : {0, 2}) {
        // The page owns the widgets and the previous pass made it reload, so the pointer is
        // fetched again. Marking a favourite leaves the dates alone, which is why index 2 is still
        // article 58 on the second pass.
        recents = f->Widgets().at(0).get();
        recents->Liste->setCurrentItem(recents->Liste->topLevelItem(ligne));
        // No mouse position is given with (-1, -1): the menu acts on the row made current just
        // before.
        f->WidgetContextPopup(recents->Liste, QPoint(-1, -1), false);
        EXPECT_EQ(Textes(f->Menu()),
                  (QStringList{U("Ouvrir"), U("Ajouter aux favoris"), U("Retirer de la liste"),
                               QStringLiteral("-"), U("Actualiser")}));
        QAction *ajouter = Commande(f->Menu(), 3201);
        ASSERT_NE(ajouter, nullptr);
        ajouter->trigger();
        // Triggering an action from code does not close the menu it belongs to, so it is hidden by
        // hand.
        f->Menu()->hide();
        QCoreApplication::processEvents(); // the change signal reloads the items
    }
    recents = f->Widgets().at(0).get();
    // With max 5 the recents run from article 60 down to 56, and the two favourites use two of
    // those five places.
    EXPECT_EQ(Libelles(*recents),
              (QStringList{U("zinc"), U("Article 59"), U("Acier"), U("Article 57"), U("Article 56")}))
        << "the favourites stay among the recents";
    EXPECT_EQ(Libelles(*f->Widgets().at(1)), (QStringList{U("Acier"), U("zinc")})) << "by label, any case";
    EXPECT_FALSE(f->Widgets().at(1)->Liste->isColumnHidden(1));

    // the favourite's menu offers to take it out; "Retirer de la liste" removes a recent
    recents->Liste->setCurrentItem(recents->Liste->topLevelItem(0));
    f->WidgetContextPopup(recents->Liste, QPoint(-1, -1), false);
    EXPECT_NE(Commande(f->Menu(), 3200), nullptr);
    EXPECT_EQ(Commande(f->Menu(), 3200)->text(), U("Retirer des favoris"));
    Commande(f->Menu(), 3300)->trigger();
    f->Menu()->hide();
    QCoreApplication::processEvents();
    // Article 59 moves up to the first line. The removed item was also a favourite and leaves that
    // widget too, so Acier is alone there.
    EXPECT_EQ(f->Widgets().at(0)->Lignes.value(0).Libelle, U("Article 59"));
    EXPECT_EQ(Libelles(*f->Widgets().at(1)), QStringList{U("Acier")});
}

TEST_F(AccueilPanneau, AHiddenWidgetStillCountsInTheRanks) {
    Stocker(R"({"sections":[{"titre":"Récents","type":"recents"},)"
            R"({"titre":"Inconnue","type":"atraiter","liste":"stocks-a-commander"},)"
            R"({"titre":"Clients","type":"atraiter","liste":"echeances-clients"},)"
            R"({"titre":"Favoris","type":"favoris"}]})");
    // This is the action behind echeances-clients: the key is valid, and the section is hidden
    // only because the user lacks the right. The second section is hidden for another reason, its
    // unknown key.
    interdites << QStringLiteral("vente.echeanciers");
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Widgets().size(), 2u) << "unknown list and forbidden action hidden";
    EXPECT_EQ(f->Widgets().at(0)->Rang, 1);
    // The rank is the place among the stored sections, not in the visible column, so the second
    // widget shown has rank 4.
    EXPECT_EQ(f->Widgets().at(1)->Rang, 4);
    // Rank 4 gives the zero-based index 3 in the stored sections, although that widget is at index
    // 1 in Widgets(). The ranks just outside the range, 0 and 5, give -1.
    EXPECT_EQ(f->IndexWidget(4), 3);
    EXPECT_EQ(f->IndexWidget(5), -1);
    EXPECT_EQ(f->IndexWidget(0), -1);

    // the group's model shows the forbidden list (its action exists), without data
    TFrKvAccueil *m = OuvrirModele();
    ASSERT_NE(m, nullptr);
    // The user's rights do not count in the model, so echeances-clients is back at rank 3. The
    // unknown list stays out, which leaves three widgets of four sections.
    ASSERT_EQ(m->Widgets().size(), 3u);
    EXPECT_EQ(m->Widgets().at(1)->Rang, 3);
    for (const auto &w : m->Widgets()) {
        // The message is a row of the tree only; Lignes stays empty, so no line can be opened.
        EXPECT_TRUE(w->Lignes.isEmpty());
        EXPECT_EQ(Texte(*w, 0), U("Contenu propre à chaque membre du groupe"));
    }
}

TEST_F(AccueilPanneau, AFailingListSaysSoAndTheOthersLoad) {
    // Rows that refer to others are deleted first. Invoice g has the id 100 + g, its schedule
    // (typex 19) 200 + g, and lienfact ties them: invoice 107 goes with schedule 207. Each
    // schedule holds one unpaid instalment three days late, so twelve are to be handled.
    db->ExecuteDirect(QStringLiteral(
        "delete from echeances; delete from facture; delete from client; delete from catfacture;"
        "insert into catfacture (id, categorie, typex) values ('0190bbbb-0000-7000-8000-000000000031', "
        "'Facture', 1);"
        "insert into client (id, raisonsociale, codeclient) values "
        "('0190bbbb-0000-7000-8000-000000000011', 'Sarl Atlas', 'C001');"
        "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id) select "
        "('0190bbbb-0000-7000-8000-' || lpad((100 + g)::text, 12, '0'))::uuid, 1, "
        "'0190bbbb-0000-7000-8000-000000000031', 'F' || g, '2026-01-01'::date + g, "
        "'0190bbbb-0000-7000-8000-000000000011' from generate_series(1, 12) g;"
        "insert into facture (id, typex, numfact, datefact, codecli_id) select "
        "('0190bbbb-0000-7000-8000-' || lpad((200 + g)::text, 12, '0'))::uuid, 19, 'E' || g, "
        "'2026-01-01'::date + g, '0190bbbb-0000-7000-8000-000000000011' from generate_series(1, 12) g;"
        "insert into lienfact (codefactcopie_id, codefactcolle_id) select "
        "('0190bbbb-0000-7000-8000-' || lpad((100 + g)::text, 12, '0'))::uuid, "
        "('0190bbbb-0000-7000-8000-' || lpad((200 + g)::text, 12, '0'))::uuid from generate_series(1, 12) g;"
        "insert into echeances (codefact_id, nordre, dateecheance, montantdu, montantpaye) select "
        "('0190bbbb-0000-7000-8000-' || lpad((200 + g)::text, 12, '0'))::uuid, 1, current_date - 3, 100, 0 "
        "from generate_series(1, 12) g;"));
    Stocker(R"({"sections":[{"titre":"Tableaux","type":"atraiter","liste":"tableaux-de-bord"},)"
            R"({"titre":"Clients","type":"atraiter","liste":"echeances-clients","max":5},)"
            R"({"titre":"Récents","type":"recents"}]})");
    // The recorder has to exist before the page is opened, because the failure is reported while
    // the widgets load.
    TErreursEnregistrees erreurs;
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Widgets().size(), 3u);
    // The widget that failed keeps its place, with the failure as a row and a caption without a
    // total.
    EXPECT_EQ(Texte(*f->Widgets().at(0), 0), U("Liste indisponible"));
    EXPECT_EQ(f->Widgets().at(0)->Groupe->Caption(), U("Tableaux"));
    ASSERT_FALSE(erreurs.Rapports.isEmpty());
    EXPECT_EQ(erreurs.Rapports.first().Contexte, U("Accueil : liste à traiter tableaux-de-bord"));
    // max cuts the lines to 5, while the caption still counts the twelve late instalments.
    EXPECT_EQ(f->Widgets().at(1)->Lignes.size(), 5);
    EXPECT_EQ(f->Widgets().at(1)->Groupe->Caption(), U("Clients (12)")) << "the total of the whole list";
    // A section without max stops at 10 lines, though sixty recents are noted. It comes after the
    // failing one, so loading did not stop there.
    EXPECT_EQ(f->Widgets().at(2)->Lignes.size(), 10);

    // the list's menu opens the full list through its action; an unknown key has no such item
    TAccueilWidgetAffiche *clients = f->Widgets().at(1).get();
    clients->Liste->setCurrentItem(clients->Liste->topLevelItem(0));
    f->WidgetContextPopup(clients->Liste, QPoint(-1, -1), false);
    // The title is taken from the registry, so the expected menu follows any change of its
    // wording.
    const TVelmorDefinitionAction *def = RegistreActions().Definition(QStringLiteral("vente.echeanciers"));
    ASSERT_NE(def, nullptr);
    // Lines of a list to handle are not stored items, hence no favourite or removal command here.
    EXPECT_EQ(
        Textes(f->Menu()),
        (QStringList{U("Ouvrir"), QStringLiteral("-"),
                     U("Ouvrir la liste complète (") + def->Titre() + QLatin1Char(')'), U("Actualiser")}));
    f->Menu()->hide();
    TAccueilWidgetAffiche *recents = f->Widgets().at(2).get();
    f->WidgetContextPopup(recents->Liste, QPoint(-1, -1), false);
    EXPECT_EQ(Commande(f->Menu(), 3400), nullptr);
    f->Menu()->hide();
}

TEST_F(AccueilPanneau, ALineOpensByItsNatureAndAFailureIsShown) {
    // A single line serves all the cases. Each one changes its nature and the handlers, but its id
    // and label stay those of article 60, which is why even the document case names Article 60.
    Stocker(R"({"sections":[{"titre":"Récents","type":"recents","max":1}]})");
    TFrKvAccueil *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Widgets().size(), 1u);
    TServicesCommandes &services = ServicesCommandes();
    // These handlers live outside the fixture, so they are saved here and put back at the end for
    // later tests.
    const auto avantArticle = services.FicheArticleEdit;
    const auto avantTiers = ServicesDocuments().FicheClientEdit;
    const auto avantTableau = services.OuvrirTableauBord;
    QList<TGUID> ouverts;
    // crochet says whether a handler is installed and echoue whether it throws. An empty texte
    // means that no box may appear, and boite is then not read.
    const struct {
        const char *nom;
        TAccueilNature nature;
        bool crochet, echoue;
        TPromptKind boite;
        QString texte;
    } cas[] = {
        {"article_opens", anArticle, true, false, TPromptKind::Information, QString()},
        {"article_fails", anArticle, true, true, TPromptKind::Warning,
         U("« Article 60 » ne peut pas être ouvert :\nFiche verrouillée")},
        {"no_article_record_yet", anArticle, false, false, TPromptKind::Information,
         U("La fonctionnalité \"Fiche article\" est en cours de migration vers VELMOR7 (PostgreSQL).")},
        {"third_party_opens", anTiers, true, false, TPromptKind::Information, QString()},
        {"no_dashboards_yet", anTableauBord, false, false, TPromptKind::Information,
         U("La fonctionnalité \"Tableaux de bord\" est en cours de migration vers VELMOR7 (PostgreSQL).")},
        {"information_line", anAucune, true, true, TPromptKind::Information, QString()},
        {"document_gone", anDocument, false, false, TPromptKind::Warning,
         U("« Article 60 » ne peut pas être ouvert :\nDocument non trouvé")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ouverts.clear();
        // Holds references to c and ouverts, so a copy left in the services is valid during this
        // pass only. The next pass replaces it, and the end of the test restores the old one.
        auto crochet = [&](const TGUID &AId) {
            if (c.echoue)
                throw Exception(QStringLiteral("Fiche verrouillée"));
            ouverts << AId;
        };
        // An empty function stands for a feature that is not there and leads to an information
        // box; a handler that throws leads to a warning with the label and the exception's text.
        services.FicheArticleEdit = c.crochet ? std::function<void(const TGUID &)>(crochet) : nullptr;
        // This handler returns a bool, so the common lambda is wrapped; true is reached only if it
        // did not throw.
        ServicesDocuments().FicheClientEdit = c.crochet
                                                  ? std::function<bool(const TGUID &)>([&](const TGUID &AId) {
                                                        crochet(AId);
                                                        return true;
                                                    })
                                                  : nullptr;
        services.OuvrirTableauBord = nullptr;
        TAccueilWidgetAffiche *w = f->Widgets().at(0).get();
        // Only the data changes, not the tree: the nature is read from Lignes when the line is
        // opened.
        w->Lignes[0].Nature = c.nature;
        // Created anew in each pass, so Asked() holds the boxes of this case alone.
        TScriptedPrompts prompts;
        w->Liste->setCurrentItem(w->Liste->topLevelItem(0));
        // The key goes through the list's own handling and is treated before keyClick returns, so
        // the result can be checked at once.
        QTest::keyClick(w->Liste, Qt::Key_Return);
        if (c.texte.isEmpty()) {
            EXPECT_TRUE(prompts.Asked().isEmpty());
            // The information line has a handler that would throw, so the absence of both a box
            // and an id shows that it was not called.
            EXPECT_EQ(ouverts.size(), c.nature == anAucune ? 0 : 1);
            if (!ouverts.isEmpty()) {
                EXPECT_EQ(ouverts.first(), Article(60));
            }
        } else {
            // For document_gone no handler is involved: the id belongs to an article, so the
            // search for a document finds nothing.
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked().first().Kind, c.boite);
            // Just the beginning is compared, as the box may say more after it.
            EXPECT_TRUE(prompts.Asked().first().Text.startsWith(c.texte))
                << prompts.Asked().first().Text.toStdString();
        }
    }
    services.FicheArticleEdit = avantArticle;
    ServicesDocuments().FicheClientEdit = avantTiers;
    services.OuvrirTableauBord = avantTableau;
}

} // namespace
