// The article document editor beyond its lines, over a real dossier: what the rights and the
// category show, the reservation dates, the order-link choice, the editor's part of the recovery
// copy, the refresh button, the articles and barcode a document is opened with, and a saved
// document whose lines are kept in another store than its header.

#include "data/KvMetadataRegistry.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ListfactureView.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/Docs.h"
#include "platform/DateTime.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/DocFrameFixture.h"

#include <QtWidgets/QPushButton>
#include <cmath>

namespace {

// Helpers insert rows directly with SQL, OuvrirArt opens a real editor window on them, and the
// tests read the frame it returns. One window is alive at a time, so a frame pointer from an
// earlier OuvrirArt call must not be used after the next one.
class FrBaseDocArtCommandesTest : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so the
        // state is tested again here; otherwise the statements below would run without a usable
        // dossier.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The order-link test expects exactly one, then exactly two link categories, so rows left
        // by an earlier test would change what the editor offers. CASCADE also empties the tables
        // that refer to these.
        ExecAdmin(
            "TRUNCATE listfacture, article, catarticle, lot, mvtstockart, catlienfacture, doclienfacture "
            "CASCADE");
        GetRegistry()->LoadFromDatabase();
    }

    // Inserts the article under a category of its own. codeabarre identifies one unit and
    // codeCarton a full carton: with qutcarton 12, scanning the second code enters 12 units. Both
    // codes default to a null string for tests that scan nothing.
    TGUID Article(const char *code, double qutcarton = 0, const char *codeabarre = nullptr,
                  const char *codeCarton = nullptr) {
        const TGUID id = TGUID::New(), cat = TGUID::New();
        auto c = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catarticle (id, categorie, typex) values (:id, 'Catégorie', 1)"),
            true);
        c->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        c->Execute();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into article (id, codecat_id, typex, codearticle, designation, qutcarton, "
                "codeabarre, codeabarre2) values (:id, :cat, 1, :code, 'Désignation ' || :code, :qc, "
                ":cb, :cb2)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->ParamByName(QStringLiteral("code"))->SetAsString(QString::fromUtf8(code));
        q->ParamByName(QStringLiteral("qc"))->SetAsDouble(qutcarton);
        q->ParamByName(QStringLiteral("cb"))
            ->SetAsString(codeabarre ? QString::fromUtf8(codeabarre) : QString());
        q->ParamByName(QStringLiteral("cb2"))
            ->SetAsString(codeCarton ? QString::fromUtf8(codeCarton) : QString());
        q->Execute();
        // Articles() looks the code up here. An article inserted without this entry would be
        // listed with an empty name, as "=2" instead of "A=2".
        noms.insert(GuidToText(id), QString::fromUtf8(code));
        return id;
    }

    // Opens the editor on category cat. An empty doc id opens a new document, any other id loads
    // the stored one. The returned frame belongs to the window held by the fixture, so the caller
    // doesn't delete it.
    TFrBaseDocArt *OuvrirArt(const TGUID &cat, const TGUID &doc = TGUID(),
                             const std::function<void(TDocInfoParams &)> &regler = {}) {
        // Closes the editor of the previous call; on the first call the pointer is null and delete
        // does nothing.
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        // Runs after the defaults are set, so a test can add parameters or override the category,
        // period or store. An empty function tests false and is skipped.
        if (regler)
            regler(p);
        window = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Lets work that the window posted to the event loop while opening run before the test
        // reads the frame.
        QCoreApplication::processEvents();
        return static_cast<TFoKvDocArt *>(window.data())->Frame();
    }

    // Returns the editor's live dataset, not a copy: field reads through it concern the current
    // record, and Cancel or Post act on the line the user would be editing.
    static TKvPgDataSet &Lignes(TFrBaseDocArt *f) { return *f->modListfact()->listfacture(); }

    // The lines as "article code=quantity" in line order, the line being typed included.
    QStringList Articles(TFrBaseDocArt *f) const {
        // ScanRecords moves the dataset from record to record while the callback reads the current
        // one. Lines without an article, such as the blank one waiting for input, are left out, so
        // an untouched document gives an empty list. QString::number drops useless decimals: 2.0
        // becomes "2".
        QStringList r;
        f->modListfact()->ScanRecords([&] {
            const TGUID art = Lignes(f).FieldByName(QStringLiteral("codeart_id"))->AsGuid();
            if (art.IsEmpty())
                return;
            r << noms.value(GuidToText(art)) + QLatin1Char('=') +
                     QString::number(Lignes(f).FieldByName(QStringLiteral("quantite"))->AsFloat());
        });
        return r;
    }

    // Writes the line straight to the table, bypassing the editor, so that its store can differ
    // from the header's. nordre is 1 on each call, so two lines given to one document would not be
    // ranked by it.
    void Ligne(const TGUID &doc, const TGUID &art, double quantite, const TGUID &mag) {
        auto l = TKvPgSql::CreateWrite(
            QStringLiteral("insert into listfacture (id, codefact_id, typex, codeart_id, "
                           "quantite, mag_id, nordre) values (:id, :d, 1, :a, :q, :m, 1)"),
            true);
        l->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
        l->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
        l->ParamByName(QStringLiteral("a"))->SetAsGuid(art);
        l->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
        l->ParamByName(QStringLiteral("m"))->SetAsGuid(mag);
        l->Execute();
    }

    // Dates the movement one day back, so that it comes before a document created now and counts
    // in its stock. The store and stock category must be those the editor is opened with for a
    // line to show the quantity.
    void Mouvement(const TGUID &art, double quantite, const TGUID &mag, const TGUID &catStock) {
        auto m =
            TKvPgSql::CreateWrite(QStringLiteral("insert into mvtstockart (codeart_id, mag_id, catstock_id, "
                                                 "quantite, datemvt) values (:a, :m, :l, :q, "
                                                 "localtimestamp - interval '1 day')"),
                                  true);
        m->ParamByName(QStringLiteral("a"))->SetAsGuid(art);
        m->ParamByName(QStringLiteral("m"))->SetAsGuid(mag);
        m->ParamByName(QStringLiteral("l"))->SetAsGuid(catStock);
        m->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
        m->Execute();
    }

    // A reservation category whose reservations last ADelai days and become documents of ACible.
    TGUID CategorieReservation(int ADelai, const TGUID &ACible) {
        // The row is created as a plain category of kind 26, then completed. An empty ACible gives
        // a reservation category with no target, the case in which the editor hides the
        // reservation tab.
        const TGUID cat = Categorie(26);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update catfacture set delaireserve = :d, catbreserv = :c where id = :id"), true);
        q->ParamByName(QStringLiteral("d"))->SetAsInteger(ADelai);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(ACible);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        q->Execute();
        return cat;
    }

    // Googletest builds a new fixture object for each test, so each test gets its own store id.
    // OuvrirArt opens documents with it, and movements must use it to be seen there.
    const TGUID magasin = TGUID::New();
    QHash<QString, QString> noms; // article id → code
};

TBarItemVisible Visibilite(TFrBaseDocArt *f, const char *nom) {
    return f->BarItem(QLatin1String(nom))->Visible();
}

// Each case opens one editor and compares it with a row of expected flags. The line buttons follow
// the lock, while the reservation tab needs a category that names a target.
TEST_F(FrBaseDocArtCommandesTest, RightsAndCategoryDecideTheLineButtonsAndTabs) {
    const TGUID livraison = Categorie(2);
    // The name shows up in the transform button's text and in the first tab's caption, so it must
    // be stored before an editor is opened.
    Exec("update catfacture set categorie = 'bon de livraison' where typex = 2");
    struct Cas {
        const char *nom;
        TGUID cat;
        bool verrou;
        bool boutons; // the line buttons shown
        bool reservation;
    };
    const TGUID facture = Categorie(1);
    const TGUID reservation = CategorieReservation(15, livraison);
    const TGUID sansCible = CategorieReservation(15, TGUID());
    const Cas cas[] = {
        {"facture nouvelle", facture, false, true, false},
        {"facture verrouillée", facture, true, false, false},
        {"réservation transformable", reservation, false, true, true},
        {"réservation sans catégorie cible", sansCible, false, true, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The locked case needs a stored document, while the others open a new one through the
        // empty id. The readonly check below confirms that the lock reached the editor before the
        // buttons are judged.
        const TGUID doc = c.verrou ? Document(c.cat, 1, true) : TGUID();
        TFrBaseDocArt *f = OuvrirArt(c.cat, doc);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->readonly(), c.verrou);
        for (const char *b : {"btEditArticle", "btAddArticle", "btDelart", "btremplirtva", "vtInvCalculer",
                              "btCompacter", "btAddLot"})
            EXPECT_EQ(Visibilite(f, b), c.boutons ? ivAlways : ivNever) << b;
        EXPECT_EQ(f->Onglet(QStringLiteral("TabGrpReservation"))->Visible(), c.reservation);
        if (c.reservation) {
            EXPECT_EQ(f->btTransformer()->text(),
                      QStringLiteral("Transformer le bon de réservation en bon de livraison"));
            EXPECT_EQ(f->btTransformer()->toolTip(), f->btTransformer()->text());
        }
        // Tabs that no panel fills are never shown, whatever the document.
        for (const char *o : {"TabGrpCharges", "TabGrpTransporteur", "TabGrpVehicule"}) {
            EXPECT_FALSE(f->Onglet(QLatin1String(o))->Visible()) << o;
        }
        // The first tab must be the selected one in each case, including when the reservation tab
        // is shown.
        EXPECT_EQ(f->grptab()->ItemIndex(), 0);
    }
    // The first tab takes the category's name.
    TFrBaseDocArt *f = OuvrirArt(livraison);
    EXPECT_EQ(f->Onglet(QStringLiteral("TabGrpDoc"))->Caption(),
              TMetadataRegistry::TitleCase(QStringLiteral("bon de livraison"), false));
}

TEST_F(FrBaseDocArtCommandesTest, TheUnitButtonNamesTheCountingUnit) {
    const TGUID cat = Categorie(1);
    // An unset unit and a number without a caption of its own, here 7, both fall back to "Unité".
    const std::pair<TIntegerKvor, const char *> cas[] = {
        {TIntegerKvor(), "Unité"}, {1, "Carton"}, {2, "Sachet"}, {3, "Palette"}, {7, "Unité"}};
    for (const auto &[unite, titre] : cas) {
        SCOPED_TRACE(titre);
        TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), [&](TDocInfoParams &p) { p.SetFlgcarton(unite); });
        EXPECT_EQ(f->BarItem(QStringLiteral("btUnite"))->Caption(), QString::fromUtf8(titre));
    }
}

// Header dates are numbers of days, so subtracting DATEFACT from DATED3 gives the delay directly.
// The tolerance of 1e-6 day is a little under a tenth of a second and absorbs rounding.
TEST_F(FrBaseDocArtCommandesTest, AReservationCountsItsDaysFromItsDatesAndTheServersDay) {
    const TGUID cat = CategorieReservation(15, Categorie(2));
    auto jours = [](TKvSpinEdit *e) { return e->EditValue().toDouble(); };
    auto entete = [](TFrBaseDocArt *f, const char *champ) {
        return f->ModFact()->Facture()->FieldByName(QLatin1String(champ))->AsDateTime();
    };

    // A new reservation dated today expires after the category's delay.
    TFrBaseDocArt *f = OuvrirArt(cat);
    EXPECT_NEAR(entete(f, "DATED3") - entete(f, "DATEFACT"), 15, 1e-6);
    EXPECT_EQ(jours(f->NbJoursReservation()), 15);
    EXPECT_EQ(jours(f->NbJoursExpiration()), 15);
    // A reservation that is not yet stored cannot be transformed; the stored one opened further
    // down has the button enabled.
    EXPECT_FALSE(f->btTransformer()->isEnabled());

    // Typing another delay moves the expiry; typing an expiry gives the delay back.
    f->NbJoursReservation()->SetEditValue(20.0);
    EXPECT_NEAR(entete(f, "DATED3") - entete(f, "DATEFACT"), 20, 1e-6);
    EXPECT_EQ(jours(f->NbJoursExpiration()), 20);
    // The date box holds a whole day, while DATEFACT may carry a time, hence the floor before
    // adding 8 days.
    f->DateExpiration()->setDate(DateTime::ToQDate(std::floor(entete(f, "DATEFACT")) + 8)); // as typed
    // The delay is rounded from the real difference, so it depends on the time of day. For a
    // document dated at 10:00 the difference is 7.58 days, which gives 8; at 18:00 it is 7.25,
    // which gives 7. A fixed 8 here would fail in the afternoon.
    EXPECT_EQ(jours(f->NbJoursReservation()),
              std::round(std::floor(entete(f, "DATEFACT")) + 8 - entete(f, "DATEFACT")));
    EXPECT_NEAR(entete(f, "DATED3"), std::floor(entete(f, "DATEFACT")) + 8, 1e-6);

    // The same reservation opened five days later has ten days left.
    const TGUID doc = Document(cat, 26, false, 5);
    Exec("update facture set dated3 = datefact + interval '15 days'");
    f = OuvrirArt(cat, doc);
    EXPECT_EQ(jours(f->NbJoursReservation()), 15);
    EXPECT_EQ(jours(f->NbJoursExpiration()), 10);
    EXPECT_TRUE(f->btTransformer()->isEnabled());
    // Filling the two day boxes on opening must not count as an edit, or merely viewing a
    // reservation would mark it as modified.
    EXPECT_FALSE(f->DocModified());
}

TEST_F(FrBaseDocArtCommandesTest, TheOrderLinkChoiceOffersTheCategoriesOfTheDocument) {
    const TGUID commande = Categorie(29);
    const TGUID facture = Categorie(1);
    // Builds one link category: a catlienfacture row whose main category is principale, and a
    // doclienfacture row that attaches liee to it. The returned id is the one CatBCommand holds
    // once the editor has chosen that link.
    auto lien = [&](const char *nom, const TGUID &principale, const TGUID &liee) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catlienfacture (id, typex, categorie, catfact_id, "
                           "grpos) values (:id, 3, :nom, :cat, 'L')"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(principale);
        q->Execute();
        auto d =
            TKvPgSql::CreateWrite(QStringLiteral("insert into doclienfacture (typex, codecat_id, catfact_id, "
                                                 "grpos) values (3, :c, :f, 'L')"),
                                  true);
        d->ParamByName(QStringLiteral("c"))->SetAsGuid(id);
        d->ParamByName(QStringLiteral("f"))->SetAsGuid(liee);
        d->Execute();
        return id;
    };
    // An invoice without source document follows no order.
    TFrBaseDocArt *f = OuvrirArt(facture);
    EXPECT_FALSE(f->SupportBonCommande());
    EXPECT_FALSE(f->Onglet(QStringLiteral("TabGrpSuiviCommand"))->Visible());

    // A new order with one link category takes it without a choice.
    const TGUID suivi = lien("Suivi client", Categorie(2), commande);
    f = OuvrirArt(commande);
    EXPECT_TRUE(f->SupportBonCommande());
    EXPECT_EQ(f->InfoParams()->CatBCommand(), suivi);
    EXPECT_TRUE(f->Onglet(QStringLiteral("TabGrpSuiviCommand"))->Visible());
    // With a single candidate the box is disabled, since there is nothing to choose, yet the link
    // is already set in the parameters.
    EXPECT_FALSE(f->CatBCommande()->isEnabled());

    // With two, the first is proposed and the user may take the other.
    const TGUID export_ = lien("Suivi export", Categorie(2), commande);
    f = OuvrirArt(commande);
    EXPECT_TRUE(f->SupportBonCommande());
    EXPECT_EQ(f->CatBCommande()->ItemCount(), 2);
    EXPECT_TRUE(f->CatBCommande()->isEnabled());
    // Either link may come first, so the test accepts both and remembers which one was proposed.
    const TGUID premier = f->InfoParams()->CatBCommand();
    EXPECT_TRUE(premier == suivi || premier == export_);
    // Picks whichever of the two entries is not selected. The parameters must follow the box at
    // once, without saving the document.
    f->CatBCommande()->SetItemIndex(f->CatBCommande()->ItemIndex() == 0 ? 1 : 0);
    EXPECT_NE(f->InfoParams()->CatBCommand(), premier);
    EXPECT_FALSE(f->InfoParams()->CatBCommand().IsEmpty());

    // An existing invoice pasted into no document has no order tab.
    f = OuvrirArt(facture, Document(facture, 1));
    EXPECT_FALSE(f->SupportBonCommande());
    EXPECT_FALSE(f->Onglet(QStringLiteral("TabGrpSuiviCommand"))->Visible());
}

// Writes the editor's sections from one document and reads them into another, then damages them
// one at a time to check that reading refuses an incomplete or malformed copy.
TEST_F(FrBaseDocArtCommandesTest, TheInputMemoryKeepsRemovedChargesAndTheCarrier) {
    TFrBaseDocArt *f = OuvrirArt(Categorie(1));
    const TGUID charge = TGUID::New(), transporteur = TGUID::New();
    f->DeletedCharges() << charge;
    f->InfoParams()->SetTransporteur(transporteur);
    // The sections are a value of their own, so they outlive the first editor, which is destroyed
    // when the second one opens.
    TJsonValue sections = TJsonValue::object();
    f->EcrireSaisie(sections);
    ASSERT_TRUE(sections["charges"].is_array());

    TFrBaseDocArt *g = OuvrirArt(Categorie(1));
    g->LireSaisie(sections);
    // A removed charge this document never listed is not taken from a recovery copy: the file
    // could name another document's charge.
    EXPECT_TRUE(g->DeletedCharges().isEmpty());
    EXPECT_EQ(g->InfoParams()->Transporteur(), transporteur);

    struct Cas {
        const char *nom;
        std::function<void(TJsonValue &)> abimer;
        const char *erreur;
    };
    // A missing section and one of the wrong type give different messages, "manquante" and
    // "invalide", each naming the section concerned.
    const Cas cas[] = {
        {"transporteur manquant", [](TJsonValue &s) { s.erase("transporteur"); },
         "Section de récupération manquante : transporteur"},
        {"charges qui ne sont pas un tableau", [](TJsonValue &s) { s["charges"] = 3; },
         "Section de récupération invalide : charges"},
        {"charges supprimées manquantes", [](TJsonValue &s) { s.erase("chargesSupprimees"); },
         "Section de récupération manquante : chargesSupprimees"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Works on a copy, so that each case carries its own damage alone; with shared sections
        // the first erase would hide the errors expected afterwards.
        TJsonValue abimees = sections;
        c.abimer(abimees);
        try {
            g->LireSaisie(abimees);
            // Reached when LireSaisie returns without throwing, which is a failure in itself:
            // without this line a damaged copy that was accepted would pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &e) {
            EXPECT_EQ(MessageException(e), QString::fromUtf8(c.erreur));
        }
    }
}

// The header's store and the editor's default are both magasin while the line is in another one,
// so a line overwritten from either would show it.
TEST_F(FrBaseDocArtCommandesTest, ASavedDocumentKeepsTheStoresOfItsLinesWhenItOpens) {
    const TGUID cat = Categorie(1);
    const TGUID autre = TGUID::New();
    const TGUID doc = Document(cat, 1);
    {
        auto q = TKvPgSql::CreateWrite(QStringLiteral("update facture set mag_id = :m where id = :d"), true);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(magasin);
        q->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
        q->Execute();
    }
    Ligne(doc, Article("A"), 2, autre);
    TFrBaseDocArt *f = OuvrirArt(cat, doc);
    ASSERT_EQ(Lignes(f).RecordCount(), 1);
    EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("mag_id"))->AsGuid(), autre);
    // No pending change on the lines means that opening did not even rewrite a field with the same
    // value; a later save would otherwise touch lines the user never edited.
    EXPECT_EQ(Lignes(f).ChangeCount(), 0);
    EXPECT_FALSE(f->DocModified());
}

TEST_F(FrBaseDocArtCommandesTest, RefreshRecomputesTheStockOfTheLinesWithoutSaving) {
    const TGUID cat = Categorie(1);
    const TGUID art = Article("A");
    const TGUID stock = TGUID::New();
    {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catstock (id, categorie) values (:id, 'Stock')"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(stock);
        q->Execute();
    }
    TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), [&](TDocInfoParams &p) { p.SetCatStock(stock); });
    ASSERT_EQ(f->InfoParams()->CatStock(), stock);
    // Drops the line left in edition, so that the article goes in from a settled state.
    Lignes(f).Cancel();
    ASSERT_TRUE(f->modListfact()->InsertOrUpdateArt(art, TGUID(), TGUID(), 1, true, false));
    Lignes(f).Post();
    // The movement is recorded after the line was entered, so the 40 can appear on the line only
    // if the refresh reads the stock again.
    Mouvement(art, 40, magasin, stock);
    f->BarItem(QStringLiteral("bActualiser"))->Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->InfoParams()->IsNewDoc()); // nothing was saved
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from facture")), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("stock"))->AsFloat(), 40);

    // An import run keeps the lines' controls off until it ends, then refreshes them.
    Mouvement(art, 2, magasin, stock);
    // Begin and end go together: begin switches the lines' controls off, and end switches them
    // back on and recomputes the stock. The second movement makes this visible, 40 + 2 = 42.
    f->ImporterCsvImporterJobBegin();
    EXPECT_TRUE(Lignes(f).ControlsDisabled());
    f->ImporterCsvImporterJobEnd(0);
    EXPECT_FALSE(Lignes(f).ControlsDisabled());
    EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("stock"))->AsFloat(), 42);
}

// Handed-in articles and scanned codes must end as the same kind of lines. The expected lists are
// in line order, so "A=2" before "B=3" also checks that the order given is kept.
TEST_F(FrBaseDocArtCommandesTest, ArticlesAndABarcodeHandedInFillTheNewDocument) {
    const TGUID cat = Categorie(1);
    const TGUID a = Article("A", 12, "1111", "1112"), b = Article("B");
    struct Cas {
        const char *nom;
        QList<TInfoArticle> articles;
        QString codeBarre;
        QStringList attendu;
    };
    // The last value of each handed-in article is its quantity. Code 1111 is A's unit code and
    // adds 1; code 1112 is its carton code and adds the 12 units of qutcarton.
    const Cas cas[] = {
        {"deux articles", {{a, {}, {}, 2}, {b, {}, {}, 3}}, {}, {"A=2", "B=3"}},
        {"code unité", {}, QStringLiteral("1111"), {"A=1"}},
        {"code carton", {}, QStringLiteral("1112"), {"A=12"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), [&](TDocInfoParams &p) {
            p.SetCodeArts(c.articles);
            p.SetCodeBarre(c.codeBarre);
        });
        // A second pass over the event loop, for work that was itself posted during the pass in
        // OuvrirArt.
        QCoreApplication::processEvents();
        EXPECT_EQ(Articles(f), c.attendu);
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }

    // A code that no article carries is offered for assignment; No leaves the document alone.
    TScriptedPrompts questions({TPromptResult::No});
    TFrBaseDocArt *f = OuvrirArt(cat);
    EXPECT_FALSE(f->scbaresGetCodeBarresEvent(0, QStringLiteral("999")));
    // Stops the test if no question was recorded, because the next check reads entry 0.
    ASSERT_EQ(questions.Asked().size(), 1);
    EXPECT_EQ(
        questions.Asked()[0].Text,
        QStringLiteral("Le Code-Barre: 999\n n'est attribué à aucun article\nVoulez vous l'affecter à un "
                       "article?"));
    EXPECT_TRUE(Articles(f).isEmpty());
}

} // namespace

namespace {

// The article search of the line grid, as the grid calls it.
class SearchArtTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin("TRUNCATE facture, catfacture, listfacture, article, lot, mvtstockart CASCADE");
        // Fixed ids let the later inserts refer to these rows. A has 10 units per carton; C has a
        // carton size of 0 and no movements, so it covers an article without stock or carton size.
        Exec("insert into article (id, codearticle, designation, qutcarton) values "
             "('00000000-0000-7000-8000-00000000000a', 'A', 'Article A', 10), "
             "('00000000-0000-7000-8000-00000000000b', 'B', 'Article supprimé', 1), "
             "('00000000-0000-7000-8000-00000000000c', 'C', 'Article C', 0)");
        Exec("update article set datesuppression = now() where codearticle = 'B'");
        Exec("insert into lot (id, codeart_id, nom) values "
             "('00000000-0000-7000-8000-0000000000a1', '00000000-0000-7000-8000-00000000000a', 'L1')");
        // A: 30 loose and 20 of lot L1 in store M, 5 in store N, and a movement after the document.
        Exec("insert into mvtstockart (codeart_id, lot_id, mag_id, quantite, datemvt) values "
             "('00000000-0000-7000-8000-00000000000a', NULL, '00000000-0000-7000-8000-0000000000f1', 30, "
             "'2026-03-01'), "
             "('00000000-0000-7000-8000-00000000000a', '00000000-0000-7000-8000-0000000000a1', "
             "'00000000-0000-7000-8000-0000000000f1', 20, '2026-03-02'), "
             "('00000000-0000-7000-8000-00000000000a', NULL, '00000000-0000-7000-8000-0000000000f2', 5, "
             "'2026-03-03'), "
             "('00000000-0000-7000-8000-00000000000a', NULL, '00000000-0000-7000-8000-0000000000f1', 100, "
             "'2026-09-01'), "
             "('00000000-0000-7000-8000-00000000000b', NULL, '00000000-0000-7000-8000-0000000000f1', 7, "
             "'2026-03-01')");
        // A running reservation holds 4 of A in store M; an expired one (its category cancels
        // expired reservations) and a quote hold nothing.
        Exec("insert into catfacture (id, categorie, typex, catbreserv, annulreserv) values "
             "('00000000-0000-7000-8000-0000000000c1', 'Réservation', 26, "
             "'00000000-0000-7000-8000-0000000000c2', true), "
             "('00000000-0000-7000-8000-0000000000c2', 'Devis', 26, NULL, false)");
        // The header carries the store of a reservation, which is why the 4 reserved units count
        // in store M and not in N. The quote's category has no catbreserv, unlike that of the two
        // reservations.
        Exec("insert into facture (id, typex, codecat_id, numfact, datefact, dated3, mag_id) values "
             "('00000000-0000-7000-8000-0000000000d1', 26, '00000000-0000-7000-8000-0000000000c1', 'R-1', "
             "'2026-04-01', '2026-12-31', '00000000-0000-7000-8000-0000000000f1'), "
             "('00000000-0000-7000-8000-0000000000d2', 26, '00000000-0000-7000-8000-0000000000c1', 'R-2', "
             "'2026-01-01', '2026-02-01', '00000000-0000-7000-8000-0000000000f1'), "
             "('00000000-0000-7000-8000-0000000000d3', 26, '00000000-0000-7000-8000-0000000000c2', 'D-1', "
             "'2026-04-01', NULL, '00000000-0000-7000-8000-0000000000f1')");
        // The quantities 4, 9 and 6 have distinct sums, so a wrong total tells which document was
        // counted by mistake: 13 means the expired one, 10 the quote. No line names a lot, so lot
        // L1 shows nothing reserved.
        Exec("insert into listfacture (codefact_id, codeart_id, quantite) values "
             "('00000000-0000-7000-8000-0000000000d1', '00000000-0000-7000-8000-00000000000a', 4), "
             "('00000000-0000-7000-8000-0000000000d2', '00000000-0000-7000-8000-00000000000a', 9), "
             "('00000000-0000-7000-8000-0000000000d3', '00000000-0000-7000-8000-00000000000a', 6)");
    }
    void Exec(const char *sql) { TKvPgSql::CreateWrite(QString::fromUtf8(sql), true)->Execute(); }
};

TEST_F(SearchArtTest, ListsLiveArticlesAndLotsWithTheirStockInTheDocumentsUnit) {
    struct Cas {
        const char *nom;
        const char *mag; // NULL: every store
        int carton, final;
        QStringList attendu; // code/lot: stock/reserved/left
        // Cases that leave this value out search as kind 1.
        int typedoc = 1;     // the kind of the document searched for
    };
    // Over all stores A has 30 + 20 + 5 = 55, so its own row includes the lot's units; 55 - 4
    // leaves 51. In cartons of 10, store M gives 50 / 10 = 5 in stock, 4 / 10 = 0.4 reserved and
    // 4.6 left. With FINAL at 1 in store N, L1 and C have no stock and drop out.
    const Cas cas[] = {
        {"tous magasins en unités", nullptr, 0, 0, {"A/: 55/4/51", "A/L1: 20/0/20", "C/: 0/0/0"}},
        {"magasin M en cartons",
         "00000000-0000-7000-8000-0000000000f1",
         1,
         0,
         {"A/: 5/0.4/4.6", "A/L1: 2/0/2", "C/: 0/0/0"}},
        {"stock positif seulement", "00000000-0000-7000-8000-0000000000f2", 0, 1, {"A/: 5/0/5"}},
        // A kind that takes no lots: the article's code once.
        {"location, sans lots", nullptr, 0, 0, {"A/: 55/4/51", "C/: 0/0/0"}, 22},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The query comes as a list of pieces joined with nothing between them, so each piece must
        // bring its own spacing.
        auto q = TKvPgSql::CreateRead(TFrBaseDocArt::SqlSearchArt().join(QString()), true);
        q->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(TGUID());
        // The document date is fixed at 1 June 2026: the March movements count and the 100 units
        // of September do not.
        q->ParamByName(QStringLiteral("DATEFACT"))
            ->SetAsDateTime(DateTime::FromQDateTime(QDateTime(QDate(2026, 6, 1), QTime(0, 0))));
        q->ParamByName(QStringLiteral("MAG"))->SetAsGuid(c.mag ? TextToGuid(QLatin1String(c.mag)) : TGUID());
        q->ParamByName(QStringLiteral("TYPEDOC"))->SetAsInteger(c.typedoc);
        // The empty ids here and below set no restriction: articles of any category and stock
        // category are listed.
        q->ParamByName(QStringLiteral("CATART"))->SetAsGuid(TGUID());
        q->ParamByName(QStringLiteral("DEPOT"))->SetAsGuid(TGUID());
        q->ParamByName(QStringLiteral("CATSTOCK"))->SetAsGuid(TGUID());
        q->ParamByName(QStringLiteral("CARTON"))->SetAsInteger(c.carton);
        q->ParamByName(QStringLiteral("FINAL"))->SetAsInteger(c.final);
        q->Execute();
        QStringList lu;
        for (; !q->Eof(); q->Next())
            lu << QStringLiteral("%1/%2: %3/%4/%5")
                      .arg(q->AsString(QStringLiteral("codearticle")), q->AsString(QStringLiteral("lot")))
                      .arg(q->AsFloat64(QStringLiteral("stfinal")))
                      .arg(q->AsFloat64(QStringLiteral("qtreservsom")))
                      .arg(q->AsFloat64(QStringLiteral("stfinalar")));
        // The comparison covers the order of the rows as well: the article's own row comes first,
        // with an empty lot, then its lots, then the next code.
        EXPECT_EQ(lu, c.attendu);
    }
}

} // namespace
