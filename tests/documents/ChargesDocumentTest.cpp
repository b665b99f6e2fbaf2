// The "Charges" tab of the article document editor over a real dossier: the tab and its grid
// loaded from the links, the category choice under the group's rights, the third party proposed
// to a new charge, a charge created, edited, removed and written by the document's save (inside
// its transaction), and a recovery copy edited by hand that must not reach another document.

#include "documents/ChargesDocument.h"
#include "data/KvMetadataRegistry.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/DocFrameFixture.h"

#include <QtWidgets/QMenu>

namespace {

// The editor with the charge document editor scripted: it sees the parameters it was opened
// with and answers as the user would.
class TFrChargesEssai : public TFrBaseDocArt {
public:
    using TFrBaseDocArt::TFrBaseDocArt;
    // One opening of the charge editor as the frame asked for it: the category, the third party
    // and third party category put in the parameters, and a copy of the record.
    struct TOuverture {
        TGUID Categorie, CodeCli, CatCliCharges;
        TinfoCharge Recu;
    };
    // A new frame starts with an empty list, so the counts checked after a reopening concern that
    // frame alone.
    QList<TOuverture> Ouvertures;
    // What the user types; empty: the editor is cancelled.
    std::function<bool(TinfoCharge &)> Saisie;

protected:
    // Stands in for the real editor window. The frame's own ARemplir fills the parameters, so what
    // the tests read in Ouvertures is what the production code prepared, and only the user's
    // typing is simulated.
    bool OuvrirEditeurCharge(const TGUID &ACategorie, const TFillDocInfoParamsProc &ARemplir) override {
        TDocInfoParams p;
        ARemplir(p);
        TinfoCharge *c = p.EditChargeInfo();
        if (!c)
            throw Exception(QStringLiteral("charge editor opened without its record"));
        // The record is copied before Saisie runs, so Recu keeps the values as proposed and not
        // the ones typed afterwards.
        Ouvertures.append({ACategorie, p.CodeCli(), p.CatCliCharges(), *c});
        // Saisie edits the record in place through the pointer held by the parameters, which is
        // how the frame gets the typed values back. With no Saisie set the result is false, the
        // same as a cancelled editor.
        return Saisie && Saisie(*c);
    }
};

// Gives the form the scripted frame; the unchecked casts in OuvrirArt are valid only because this
// class is the one created there and it names TFrChargesEssai as its frame.
class TFoChargesEssai : public TFoKvDocArt {
public:
    using TFoKvDocArt::TFoKvDocArt;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrChargesEssai>();
    }
};

// A charge as the user confirms it in the charge editor.
bool Taper(TinfoCharge &c, const char *numero, double ht) {
    // This mark is what Grille prints as "modifiée". The function ends with true so that a Saisie
    // can return its result directly as the user's confirmation.
    c.Fmodifuser = true;
    c.fNumfact = QString::fromUtf8(numero);
    c.fDesignation = QStringLiteral("Transport");
    c.fDatefact = DateTime::FromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    c.fMontantHt = ht;
    // The amounts are kept consistent with each other: 100 before tax gives a tax of 19 and a
    // total of 119.
    c.FTva = ht * 0.19;
    c.FTTC = ht * 1.19;
    return true;
}

// Every test starts with a purchase category that accepts charges from two charge categories,
// chargeA and chargeB. The helpers write directly to the database, while Grille reads the grid and
// Charges reads the tables, so a test can tell a pending change from a saved one.
class ChargesDocumentTest : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables that refer to these, so no link category or document
        // link of an earlier test can add a group or a row to the grid.
        ExecAdmin("TRUNCATE listfacture, catlienfacture, doclienfacture, lienfactmvt CASCADE");
        Exec("DELETE FROM client");
        GetRegistry()->LoadFromDatabase();
        achat = Categorie(3);
        chargeA = Categorie(15);
        chargeB = Categorie(15);
        // The group splits by value (false), which Grille shows as "V". Both charge categories are
        // attached to it, so a test that wants the editor to open on the first click must restrict
        // chargeB.
        lien = Lien(achat, 12, false, {chargeA, chargeB});
    }

    // Creates a link category: one catlienfacture row for the receiving category colle, then one
    // doclienfacture row for each category that may be linked to it. Both carry the same typex. A
    // true quantite makes the group split by quantity, shown as "Q" by Grille.
    TGUID Lien(const TGUID &colle, int typex, bool quantite, const QList<TGUID> &copies) {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into catlienfacture (id, typex, categorie, "
                                                 "catfact_id, charquant) values (:id, :t, 'Lien', :c, :q)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(colle);
        q->ParamByName(QStringLiteral("q"))->SetAsBoolean(quantite);
        q->Execute();
        for (const TGUID &copie : copies) {
            auto d = TKvPgSql::CreateWrite(QStringLiteral("insert into doclienfacture (typex, codecat_id, "
                                                          "catfact_id) values (:t, :l, :c)"),
                                           true);
            d->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
            d->ParamByName(QStringLiteral("l"))->SetAsGuid(id);
            d->ParamByName(QStringLiteral("c"))->SetAsGuid(copie);
            d->Execute();
        }
        return id;
    }

    // A saved charge document linked to doc.
    TGUID ChargeLiee(const TGUID &doc, const TGUID &cat, const char *numero, double ht) {
        // The charge is made as an ordinary document of type 15 that is already locked, then
        // completed with its amount and its link. That is the state the save is expected to leave,
        // so the editor loads it as an existing charge.
        const TGUID id = Document(cat, 15, true, numero);
        Sql(QStringLiteral("update facture set montantht = :v, designation = 'Fret' where id = :id"), id, ht);
        auto l = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:id, :doc)"),
            true);
        // The copy side of the link is the charge and the "colle" side is the document that
        // receives it; the query in Charges relies on the same direction.
        l->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        l->ParamByName(QStringLiteral("doc"))->SetAsGuid(doc);
        l->Execute();
        return id;
    }

    // Runs a statement that has an :id parameter and, optionally, a :v one. The amount is bound
    // only when given, because a statement without :v has no such parameter to set.
    void Sql(const QString &sql, const TGUID &id, std::optional<double> v = std::nullopt) {
        auto q = TKvPgSql::CreateWrite(sql, true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        if (v)
            q->ParamByName(QStringLiteral("v"))->SetAsDouble(*v);
        q->Execute();
    }

    // The code also serves as the company name. The type 6 matches the one the third party test
    // gives to the categories it searches.
    TGUID Tiers(const char *code, const TGUID &cat) {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into client (id, codeclient, raisonsociale, typex, "
                                                 "codecat_id) values (:id, :c, :c, 6, :cat)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("c"))->SetAsString(QString::fromUtf8(code));
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->Execute();
        return id;
    }

    // Opens the editor on an existing document, or on a new one when doc is left empty. The
    // previous window is destroyed first, so a frame pointer from an earlier call is dead
    // afterwards and each test must take the returned one.
    TFrChargesEssai *OuvrirArt(const TGUID &cat, const TGUID &doc = TGUID()) {
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        window = TFoBase::Create<TFoChargesEssai>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Lets the work queued during the opening run before the test looks at the grid or clicks.
        QCoreApplication::processEvents();
        return static_cast<TFrChargesEssai *>(static_cast<TFoKvDocArt *>(window.data())->Frame());
    }

    // An opened purchase invoice, saved once so that it exists.
    TFrChargesEssai *Facture(TGUID &doc) {
        // The document is inserted in the database first and its id handed back through doc, so a
        // test can add linked charges and open the same document again.
        doc = Document(achat, 3);
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("update facture set mag_id = :mag where id = :id"), true);
        // The row gets the same store as the one OuvrirArt puts in the parameters.
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(magasin);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->Execute();
        return OuvrirArt(achat, doc);
    }

    // Describes each grid row as the number, the amount, Q or V for the split, then the pending
    // state. An untouched saved charge reads "C-1 40 V"; one just added reads "TAPE 100 V modifiée
    // nouvelle", since a row without fCode has not been written yet.
    static QStringList Grille(TFrBaseDocArt *f) {
        QStringList r;
        TGridTableView *v = f->viewcharges();
        for (int i = 0; i < ChargesDocument::NombreLignes(v); ++i) {
            TinfoCharge c;
            ChargesDocument::LireLigne(v, i, c);
            r << QStringLiteral("%1 %2 %3%4%5")
                     .arg(c.fNumfact)
                     .arg(c.fMontantHt)
                     .arg(c.FTypeCharge ? QStringLiteral("Q") : QStringLiteral("V"))
                     .arg(c.Fmodifuser ? QStringLiteral(" modifiée") : QString())
                     .arg(c.fCode.IsEmpty() ? QStringLiteral(" nouvelle") : QString());
        }
        return r;
    }

    // Describes the charges linked to a document as the database holds them: number, amount,
    // locked, not deleted. A live charge reads "C-1 40 true true". A soft-deleted one is still
    // listed, because its link stays, and ends with false. Without links the coalesce gives an
    // empty string instead of null.
    QString Charges(const TGUID &doc) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select coalesce(string_agg(f.numfact || ' ' || f.montantht::float8 || ' ' || "
                "f.verrou::text || ' ' || (f.datesuppression is null)::text, ',' order by f.numfact), "
                "'') from lienfact l join facture f on f.id = l.codefactcopie_id where "
                "l.codefactcolle_id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->Execute();
        return q->AsString(0);
    }

    TGUID achat, chargeA, chargeB, lien;
    const TGUID magasin = TGUID::New();
    // The same identifier is written out in the SQL of the third party test, so the two must be
    // changed together.
    const TGUID FixeAutres = TextToGuid(QStringLiteral("{01a052fd-9ba8-7c8e-8ff9-63ad75a5cded}"));
};

} // namespace

// Opens a document without a link category, then one with a single group, then the same one with a
// second group and two charges, because the tab and the rows are built when the editor opens.
TEST_F(ChargesDocumentTest, TheTabFollowsTheLinkCategoriesAndListsEveryGroupOfTheDocument) {
    // No link category for the document's category: no tab.
    const TGUID sans = Categorie(3);
    TFrChargesEssai *f = OuvrirArt(sans, Document(sans, 3));
    EXPECT_FALSE(f->Onglet(QStringLiteral("TabGrpCharges"))->Visible());

    TGUID doc;
    f = Facture(doc);
    ASSERT_TRUE(f->Onglet(QStringLiteral("TabGrpCharges"))->Visible());
    EXPECT_EQ(Grille(f), QStringList());

    // A second link category of the same type splitting by quantity: the charge takes part in
    // both groups and is listed once for each.
    Lien(achat, 12, true, {chargeA});
    ChargeLiee(doc, chargeA, "C-1", 40);
    ChargeLiee(doc, chargeB, "C-2", 60);
    f = OuvrirArt(achat, doc);
    QStringList lignes = Grille(f);
    // The rows are compared sorted, so the test does not depend on the order in which the groups
    // are loaded.
    lignes.sort();
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("C-1 40 Q"), QStringLiteral("C-1 40 V"),
                                   QStringLiteral("C-2 60 V")}));
    // The total adds up the rows, not the distinct charges: 40 + 40 + 60 = 140, with C-1 counted
    // once in each of its two groups.
    EXPECT_DOUBLE_EQ(f->modListfact()->Charges()->FAutreHt, 140);

    // The charge's date reads as a date.
    TGridTableView *v = f->viewcharges();
    const int date = ChargesDocument::Colonne(v, "DATEFACT");
    // Goes through the column's display text, because the raw value of the cell would not show how
    // the date is formatted.
    const QString texte =
        v->DataController()->Column(date)->DisplayText(v->DataController()->Value(0, date), 0);
    EXPECT_EQ(texte, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// Saisie is never set here, so every opening counts as cancelled and the grid must stay empty in
// all three cases.
TEST_F(ChargesDocumentTest, AddingOffersTheCategoriesTheGroupMayAddTo) {
    TAccessCompe lecture = FullAccessCompe();
    lecture.Attrib = 2; // may look, may not add
    struct Cas {
        const char *nom;
        QList<TGUID> refusees;
        int ouvertures;
        int items; // menu items waiting for a choice
    };
    const Cas cas[] = {
        {"both allowed: the menu waits", {}, 0, 2},
        {"one allowed: its editor at once", {chargeB}, 1, 0},
        {"none allowed: nothing", {chargeA, chargeB}, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Rights are rebuilt for each case; an entry left from the previous one would still refuse
        // its category. Entries are keyed by the category's identifier as text.
        group->entries.clear();
        for (const TGUID &id : c.refusees)
            group->entries[GuidToText(id)] = lecture;
        TGUID doc;
        TFrChargesEssai *f = Facture(doc);
        f->btAjoutChargesClick();
        EXPECT_EQ(f->Ouvertures.size(), c.ouvertures);
        if (c.ouvertures == 1) {
            EXPECT_EQ(f->Ouvertures.first().Categorie, chargeA);
        }
        // When a single category is allowed its editor opens at once, yet the menu still holds
        // that one entry: items 0 with one opening expects 1. Otherwise the size is the number
        // waiting, 2 or 0.
        EXPECT_EQ(f->PopupMenuCharge()->actions().size(), c.items == 0 && c.ouvertures ? 1 : c.items);
        if (c.items == 2) {
            // The choice of the second item opens its category once.
            f->PopupMenuCharge()->hide();
            // The handler is called directly with the second action, after the menu is hidden, so
            // the choice has to survive the closing of the menu. The action carries its category's
            // identifier in its tool tip, which the next check compares.
            QAction *b = f->PopupMenuCharge()->actions().at(1);
            f->MenuCategorieChargeClick(b);
            ASSERT_EQ(f->Ouvertures.size(), 1);
            EXPECT_EQ(GuidToText(f->Ouvertures.first().Categorie), b->toolTip());
            // The same action passed again must not open a second editor.
            f->MenuCategorieChargeClick(b);
            EXPECT_EQ(f->Ouvertures.size(), 1) << "the menu's choice is used once";
        }
        EXPECT_EQ(Grille(f), QStringList()) << "a cancelled editor adds no row";
    }
}

// A third party is proposed only when the category holds exactly one live one. With none or
// several, the editor receives the category instead and CodeCli stays empty.
TEST_F(ChargesDocumentTest, TheThirdPartyProposedComesFromTheChargeSuppliersCategory) {
    struct Cas {
        const char *nom;
        bool fixeAbsente;
        int tiers; // live third parties in the category used
        bool propose;
    };
    const Cas cas[] = {
        {"fixed category, none", false, 0, false},
        {"fixed category, one", false, 1, true},
        {"fixed category, two", false, 2, false},
        {"fixed category missing, one in the fallback", true, 1, true},
        {"fixed category missing, two in the fallback", true, 2, false},
    };
    // With chargeB refused, chargeA is the only category left and the click opens the editor
    // directly, without a menu choice.
    group->entries[GuidToText(chargeB)].Attrib = 2;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Third parties go before the categories they point to, and the fallback category of an
        // earlier case is removed so that it cannot be found in this one.
        Exec("DELETE FROM client");
        Exec("DELETE FROM catclient WHERE typex = 6 AND id <> '01a052fd-9ba8-7c8e-8ff9-63ad75a5cded'");
        TGUID cat = FixeAutres;
        if (c.fixeAbsente) {
            // The fixed category is made unfindable by changing its type rather than by deleting
            // it, so a later case can bring it back by setting the type to 6 again.
            Exec("UPDATE catclient SET typex = 0 WHERE id = '01a052fd-9ba8-7c8e-8ff9-63ad75a5cded'");
            cat = TGUID::New();
            Sql(QStringLiteral("insert into catclient (id, categorie, typex) values (:id, 'Repli', 6)"), cat);
        } else {
            Exec("UPDATE catclient SET typex = 6 WHERE id = '01a052fd-9ba8-7c8e-8ff9-63ad75a5cded'");
        }
        QList<TGUID> tiers;
        for (int i = 0; i < c.tiers; ++i)
            tiers << Tiers(i ? "T2" : "T1", cat);
        // A soft-deleted third party is added in every case and must not count: with one live the
        // category holds two rows and the live one is still proposed, and with none the deleted
        // one is not.
        Tiers("SUPPRIME", cat);
        Exec("UPDATE client SET datesuppression = now() WHERE codeclient = 'SUPPRIME'");
        TGUID doc;
        TFrChargesEssai *f = Facture(doc);
        f->btAjoutChargesClick();
        ASSERT_EQ(f->Ouvertures.size(), 1);
        const auto &o = f->Ouvertures.first();
        // The first element is read only when a proposal is expected, that is when the list holds
        // exactly one third party.
        EXPECT_EQ(o.CodeCli, c.propose ? tiers.first() : TGUID());
        EXPECT_EQ(o.CatCliCharges, c.propose ? TGUID() : cat);
        // The new record already carries the type of the link made in SetUp and the charge
        // category, before the user types anything.
        EXPECT_EQ(o.Recu.fTypelIaison, 12);
        EXPECT_EQ(o.Recu.fCodecat, chargeA);
    }
}

// Follows one charge through its whole life. The editor is reopened between the steps so that the
// grid is checked against what was really written, not against what it still held.
TEST_F(ChargesDocumentTest, ChargesAreWrittenByTheDocumentsSaveAndRemovedOnce) {
    group->entries[GuidToText(chargeB)].Attrib = 2;
    TGUID doc;
    TFrChargesEssai *f = Facture(doc);

    // Created: a new row, changed, not written yet.
    f->Saisie = [](TinfoCharge &c) { return Taper(c, "TAPE", 100); };
    f->btAjoutChargesClick();
    EXPECT_EQ(Grille(f), QStringList{QStringLiteral("TAPE 100 V modifiée nouvelle")});
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_DOUBLE_EQ(f->modListfact()->Charges()->FAutreHt, 100);
    // Nothing has reached the database yet: a confirmed charge waits in the grid for the
    // document's save.
    EXPECT_EQ(Charges(doc), QString());

    // The save numbers it in its category whatever was typed, links it and locks it.
    ASSERT_TRUE(f->SauverFiche());
    // The query needs no identifier because this is the only document of type 15 in the test.
    const QString numero = Texte(QStringLiteral("select numfact from facture where typex = 15"));
    EXPECT_NE(numero, QStringLiteral("TAPE"));
    EXPECT_EQ(Charges(doc), numero + QStringLiteral(" 100 true true"));
    f = OuvrirArt(achat, doc);
    // Read back from the database, the row has lost both marks: it has an identifier and no
    // pending change.
    EXPECT_EQ(Grille(f), QStringList{numero + QStringLiteral(" 100 V")});

    // Edited: the number shown is kept, the amounts written.
    f->Saisie = [&numero](TinfoCharge &c) { return Taper(c, qPrintable(numero), 150); };
    // The reopened frame starts with no openings, so the single one recorded comes from this edit.
    f->btEditChargeClick();
    ASSERT_EQ(f->Ouvertures.size(), 1);
    EXPECT_EQ(f->Ouvertures.first().Recu.fNumfact, numero);
    EXPECT_EQ(Grille(f), QStringList{numero + QStringLiteral(" 150 V modifiée")});
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Charges(doc), numero + QStringLiteral(" 150 true true"));

    // A charge never saved only leaves the grid; a saved one is soft-deleted by the next save,
    // once: a save again leaves its deletion time alone.
    f = OuvrirArt(achat, doc);
    f->Saisie = [](TinfoCharge &c) { return Taper(c, "X", 5); };
    f->btAjoutChargesClick();
    // The saved charge is row 0 and the one just added is row 1, so this focuses the row that has
    // no identifier.
    f->viewcharges()->SetFocusedRecordIndex(1);
    // Answers are queued before the click because the confirmation is asked while the command
    // runs.
    prompts.Add(TPromptResult::Yes);
    f->btSuppChargesClick();
    // A row that was never written leaves nothing to delete in the database, so it must not enter
    // the removal list.
    EXPECT_TRUE(f->DeletedCharges().isEmpty());
    prompts.Add(TPromptResult::No);
    f->btSuppChargesClick();
    EXPECT_EQ(Grille(f).size(), 1) << "No keeps the charge";
    prompts.Add(TPromptResult::Yes);
    f->btSuppChargesClick();
    EXPECT_EQ(f->DeletedCharges().size(), 1);
    EXPECT_EQ(Grille(f), QStringList());
    ASSERT_TRUE(f->SauverFiche());
    // The link, amount and lock are unchanged; only the last flag turns false, which is the soft
    // deletion.
    EXPECT_EQ(Charges(doc), numero + QStringLiteral(" 150 true false"));
    const QString supprimee =
        Texte(QStringLiteral("select datesuppression::text from facture where typex = 15"));
    // Nothing was edited since the last save, so the document is marked as changed by hand before
    // saving again.
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Texte(QStringLiteral("select datesuppression::text from facture where typex = 15")), supprimee);
    // The row is neither physically deleted nor inserted a second time by the repeated saves.
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from facture where typex = 15")), QStringLiteral("1"));
    f = OuvrirArt(achat, doc);
    EXPECT_EQ(Grille(f), QStringList()) << "the last charge removed leaves the grid empty";
}

// Covers the two states in which no row is selected: an empty grid, where the command returns
// without opening anything, and a filled grid with no focused record.
TEST_F(ChargesDocumentTest, EditingWithoutFocusTakesTheFirstRowAndAnEmptyGridDoesNothing) {
    TGUID doc;
    TFrChargesEssai *f = Facture(doc);
    f->btEditChargeClick();
    EXPECT_TRUE(f->Ouvertures.isEmpty());
    ChargeLiee(doc, chargeA, "C-1", 40);
    ChargeLiee(doc, chargeA, "C-2", 60);
    f = OuvrirArt(achat, doc);
    f->viewcharges()->SetFocusedRecordIndex(-1);
    f->btEditChargeClick();
    ASSERT_EQ(f->Ouvertures.size(), 1);
    // The expected number is the first word of the first grid row, "C-1" from "C-1 40 V", so the
    // test holds whichever charge is loaded first.
    EXPECT_EQ(f->Ouvertures.first().Recu.fNumfact, Grille(f).first().section(QLatin1Char(' '), 0, 0));
    // An edit passes the charge's own third party, not one proposed as for a new charge.
    EXPECT_EQ(f->Ouvertures.first().CodeCli, f->Ouvertures.first().Recu.fCodeCli);
}

// No answer is queued for the removal, since the refusal has to come before any question is asked.
TEST_F(ChargesDocumentTest, AReadOnlyDocumentRefusesEveryChargeCommand) {
    const TGUID doc = Document(achat, 3, true);
    ChargeLiee(doc, chargeA, "C-1", 40);
    TFrChargesEssai *f = OuvrirArt(achat, doc);
    ASSERT_TRUE(f->readonly());
    // Pointers to members let the three commands go through the same checks.
    const std::pair<const char *, void (TFrBaseDocArt::*)()> commandes[] = {
        {"add", &TFrBaseDocArt::btAjoutChargesClick},
        {"edit", &TFrBaseDocArt::btEditChargeClick},
        {"remove", &TFrBaseDocArt::btSuppChargesClick},
    };
    for (const auto &[nom, commande] : commandes) {
        SCOPED_TRACE(nom);
        // The exception is caught by hand because its message is checked as well as the fact that
        // it is thrown.
        try {
            (f->*commande)();
            ADD_FAILURE() << "no exception";
        } catch (const std::exception &e) {
            EXPECT_EQ(MessageException(e), QStringLiteral("Document en lecture seul"));
        }
    }
    EXPECT_TRUE(f->Ouvertures.isEmpty());
    EXPECT_EQ(Grille(f).size(), 1);
}

TEST_F(ChargesDocumentTest, AFailingChargeInsertRollsTheWholeDocumentBack) {
    // A trigger makes the insertion of the link fail inside the database, so the error arises
    // during the save itself and not in a check made before it.
    ExecAdmin("CREATE OR REPLACE FUNCTION essai_refuse_lien() RETURNS trigger LANGUAGE plpgsql AS $$ "
              "BEGIN RAISE EXCEPTION 'lien refusé'; END $$");
    ExecAdmin("CREATE OR REPLACE TRIGGER essai_refuse_lien BEFORE INSERT ON lienfact FOR EACH ROW "
              "EXECUTE FUNCTION essai_refuse_lien()");
    group->entries[GuidToText(chargeB)].Attrib = 2;
    // The invoice is new, so after the rollback the table must be empty: neither the invoice nor
    // its charge may remain.
    TFrChargesEssai *f = OuvrirArt(achat);
    f->Saisie = [](TinfoCharge &c) { return Taper(c, "TAPE", 100); };
    f->btAjoutChargesClick();
    EXPECT_ANY_THROW(f->SauverFiche());
    // The trigger sits on a table the other tests also write to, so it is dropped before the
    // results are checked. The function may stay, as it is created with OR REPLACE.
    ExecAdmin("DROP TRIGGER essai_refuse_lien ON lienfact");
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from facture")), QStringLiteral("0"));
    EXPECT_TRUE(f->SaveTransactionFailed());
}

TEST_F(ChargesDocumentTest, ChargeWritesStayInsideTheDocument) {
    // Another purchase invoice and its charge, which nothing done on this one may touch.
    const TGUID autre = Document(achat, 3, false, "AUTRE");
    // The linked charge of the other document serves as the witness: it must still read "ETR 70
    // true true" after each attempt.
    const TGUID etrangere = ChargeLiee(autre, chargeA, "ETR", 70);
    TGUID doc;
    TFrChargesEssai *f = Facture(doc);

    // A removal list naming it (as an edited recovery file would before its check).
    f->DeletedCharges() << etrangere;
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Charges(autre), QStringLiteral("ETR 70 true true"));

    // A recovery copy edited by hand: the other charge among the removed ones and as a changed row.
    f = OuvrirArt(achat, doc);
    TJsonValue sections = TJsonValue::object();
    // The sections are first written by the editor itself, so the only differences from a genuine
    // copy are the ones added below.
    f->EcrireSaisie(sections);
    sections["chargesSupprimees"].push_back(Json::ToStd(GuidToText(etrangere)));
    TinfoCharge c;
    // Marked as changed and carrying an existing identifier, the record looks like an edit of a
    // saved charge, which a save would update rather than insert.
    c.Fmodifuser = true;
    c.fCode = etrangere;
    c.fCodecat = chargeA;
    c.fNumfact = QStringLiteral("PIRATE");
    c.fMontantHt = 1;
    ChargesDocument::EcrireLigne(f->viewcharges(), ChargesDocument::AjouterLigne(f->viewcharges()), c);
    // The row is added to the live grid only to have it serialised in the format LireSaisie
    // expects; the reading that follows replaces the grid's content.
    sections["charges"] = TFrBaseDoc::GrilleVersJson(f->viewcharges());
    f->LireSaisie(sections);
    // Both forged entries must be dropped when the copy is read: the identifier in the removal
    // list and the changed row.
    EXPECT_TRUE(f->DeletedCharges().isEmpty());
    EXPECT_EQ(Grille(f), QStringList());
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Charges(autre), QStringLiteral("ETR 70 true true"));

    // Even a row the check let through is kept to the document by the update itself.
    ChargesDocument::EcrireLigne(f->viewcharges(), ChargesDocument::AjouterLigne(f->viewcharges()), c);
    // SauverCharges is called directly to test the write on its own: the row belongs to another
    // document, so the call has to throw rather than skip it silently.
    EXPECT_ANY_THROW(f->SauverCharges(f->viewcharges()));
    EXPECT_EQ(Charges(autre), QStringLiteral("ETR 70 true true"));
}
