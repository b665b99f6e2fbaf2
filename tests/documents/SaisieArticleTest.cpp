// How articles enter the line grid over a real dossier: rows chosen in the search popup, their
// conversion errors, the cashier rules, the search statement's parameters and when it runs again,
// the lot popup's choice and clearing, and the scanned codes of the weighing scale, cartons and
// lots.

#include "tests/documents/LignesTestSupport.h"

#include "data/KvPgSql.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ListfactureView.h"
#include "platform/Exception.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <map>

namespace {

// Takes the place of the editor window for the view and counts the totals messages it receives.
// The handler captures this object's address, so it must stay where it was built; the fixture
// holds it as a member.
class TEditeurSaisie : public TGetWndHandle {
public:
    TEditeurSaisie() {
        FMessages.OnMessage = [this](int msg, qintptr, qintptr) {
            if (msg == MessagesLF::Totaux)
                ++Totaux;
            return true;
        };
    }
    TMessenger *WindowHandle() override { return &FMessages; }
    int Totaux = 0;

private:
    TMessenger FMessages;
};

// Handling one event may post another, so a single pass might stop before the deferred insertion
// and its follow-up are done. Three passes let such chains finish.
void Traiter() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The drop-down's rows as the popup hands them: column name → text (absent: NULL).
using TLigneRecherche = std::map<QString, QString>;

// The rows are captured by copy, so the reader stays valid after the temporary list it was built
// from is gone. An absent column gives an invalid QVariant, which stands for NULL, while a column
// holding empty text stays a text; the tests below rely on both forms. A row index out of range
// throws through at().
Tkv7ListfactureView::TLecteurCellule Lecteur(const std::vector<TLigneRecherche> &ALignes) {
    return [ALignes](int r, const QString &c) -> QVariant {
        const auto it = ALignes.at(size_t(r)).find(c);
        return it == ALignes.at(size_t(r)).end() ? QVariant() : QVariant(it->second);
    };
}

class SaisieArticleTest : public LignesTest {
protected:
    void TearDown() override {
        // The view holds raw pointers to the module, the header and the editor, so it has to go
        // first. Left to member destruction, it would outlive the editor, which is declared after
        // it.
        view.reset();
        LignesTest::TearDown();
    }

    Tkv7ListfactureView &Vue(const TGUID &cat, int typeListe) {
        // The old view is dropped before the module it points to is set up again, which matters
        // when a test calls this more than once.
        view.reset();
        Module(cat, typeListe);
        Ouvrir();
        view = std::make_unique<Tkv7ListfactureView>();
        view->setObjectName(QStringLiteral("view"));
        view->modListfact = module.get();
        view->modfact = entete.get();
        view->FGetWndHandle = &editeur;
        view->SetSqlSearchArt(TFrBaseDocArt::SqlSearchArt());
        // The modules, the window handle and the search statement are all set before
        // initialisation, so it runs on a view that is already connected.
        view->initialisation(nullptr);
        view->resize(1200, 400);
        Traiter();
        // Opening may send totals messages of its own. Resetting the count after the events have
        // run leaves each test with only the messages it causes.
        editeur.Totaux = 0;
        return *view;
    }

    // The articles of the lines in order, as their codes, with the line's quantity.
    QStringList Lignes_() {
        QStringList r;
        module->ScanRecords([&] {
            // Each line is given as "code=quantity", such as "P=1.25", the code being found
            // through the GUIDs recorded by Art. An article created any other way would show an
            // empty code.
            r << codes.value(GuidToText(G("codeart_id"))) + QLatin1Char('=') + QString::number(N("quantite"));
        });
        return r;
    }

    TGUID Art(const char *code, double qutcarton = 0) {
        const TGUID id = Article({.code = code, .qutcarton = qutcarton});
        codes.insert(GuidToText(id), QString::fromLatin1(code));
        return id;
    }

    TGUID Lot(const TGUID &art, const char *nom, const char *codeabarre = "") {
        // The bar code defaults to empty text, so a lot is given a scannable code only by the
        // tests that need one.
        const TGUID id = TGUID::New();
        Exec("insert into lot (id, codeart_id, nom, codeabarre) values (:p1, :p2, :p3, :p4)",
             {id, art, nom, codeabarre});
        return id;
    }

    std::unique_ptr<Tkv7ListfactureView> view;
    TEditeurSaisie editeur;
    QHash<QString, QString> codes;
};

TEST_F(SaisieArticleTest, ChosenSearchRowsFillTheEmptyLineThenAppendAndGiveTheFocusBack) {
    const TGUID cat = Categorie(1);
    const TGUID a = Art("A"), b = Art("B"), c = Art("C");
    Vue(cat, 1);
    // The appended line is not posted yet, which is why the count is still 0 after the choice. The
    // first chosen article then takes this line and the others are appended, giving three lines
    // and not four.
    Lignes().Append(); // the empty line the user is on
    const int focus = view->FocusedRecordIndex();
    TScriptedPrompts prompts;
    view->ChoixRecherche(Lecteur({{{"id", GuidToText(a)}}, {{"id", GuidToText(b)}}, {{"id", GuidToText(c)}}}),
                         {0, 1, 2});
    EXPECT_EQ(Lignes().RecordCount(), 0) << "inserted after the current event";
    Traiter();
    EXPECT_EQ(Lignes_(), (QStringList{"A=0", "B=0", "C=0"})) << "the default quantity of a chosen row";
    EXPECT_EQ(Lignes().State(), dsBrowse);
    // The focus may be negative before any line exists; in that case the first row is expected.
    EXPECT_EQ(view->FocusedRecordIndex(), std::max(0, focus));
    EXPECT_EQ(view->FCountDataChg, 0);
    // Three articles cause a single totals message: the totals are asked for once for the whole
    // batch, and the change counter is back to 0 at the end.
    EXPECT_EQ(editeur.Totaux, 1);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The id is mandatory and has three distinct errors: absent, invalid and empty GUID. Brand and lot
// are optional, so NULL, empty text or a lone space all read as an empty GUID, but a text that is
// not a GUID is still refused, with the column named in the message.
TEST_F(SaisieArticleTest, SearchRowsAreReadAsGuidsOrRaiseTheirMessage) {
    const TGUID a = TGUID::New(), m = TGUID::New(), l = TGUID::New();
    const QString vide = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    struct Cas {
        const char *nom;
        TLigneRecherche ligne;
        const char *erreur; // nullptr: read
    };
    const Cas cas[] = {
        {"brand and lot NULL", {{"id", GuidToText(a)}}, nullptr},
        {"brand and lot blank", {{"id", GuidToText(a)}, {"codemark_id", " "}, {"lot_id", ""}}, nullptr},
        {"all three",
         {{"id", GuidToText(a)}, {"codemark_id", GuidToText(m)}, {"lot_id", GuidToText(l)}},
         nullptr},
        {"id NULL", {}, "SEARCH_ART : identifiant id absent"},
        {"id not a GUID", {{"id", "A-12"}}, "SEARCH_ART : identifiant id invalide"},
        {"id empty GUID", {{"id", vide}}, "SEARCH_ART : identifiant id vide"},
        {"brand not a GUID",
         {{"id", GuidToText(a)}, {"codemark_id", "x"}},
         "SEARCH_ART : identifiant codemark_id invalide"},
        {"lot not a GUID",
         {{"id", GuidToText(a)}, {"lot_id", "1"}},
         "SEARCH_ART : identifiant lot_id invalide"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        try {
            const auto r = Tkv7ListfactureView::LireChoixRecherche(Lecteur({c.ligne}), {0});
            // Reaching this point means the row was read, so a case that expects an error fails
            // here; the catch block makes the opposite check.
            ASSERT_EQ(c.erreur, nullptr);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].codeart, a);
            // True only for the case that supplies both brand and lot. The blank case has a lot_id
            // column too, hence the extra test for empty text.
            const bool tout =
                c.ligne.count(QStringLiteral("lot_id")) && !c.ligne.at(QStringLiteral("lot_id")).isEmpty();
            EXPECT_EQ(r[0].codeMark, tout ? m : TGUID());
            EXPECT_EQ(r[0].codelot, tout ? l : TGUID());
            EXPECT_EQ(r[0].quantite, 0);
        } catch (const std::exception &e) {
            ASSERT_NE(c.erreur, nullptr) << MessageException(e).toStdString();
            EXPECT_EQ(MessageException(e), QString::fromUtf8(c.erreur));
        }
    }

    // A bad row among good ones: nothing waits and nothing is inserted.
    const TGUID cat = Categorie(1);
    const TGUID b = Art("B");
    Vue(cat, 1);
    // The second row has no id. All the rows are read before any is kept, so the valid first one
    // must not stay in the waiting list, nor appear once the events have run.
    EXPECT_THROW(view->ChoixRecherche(Lecteur({{{"id", GuidToText(b)}}, {}}), {0, 1}), std::exception);
    EXPECT_TRUE(view->FSelectedRecords.empty());
    Traiter();
    EXPECT_EQ(Lignes().RecordCount(), 0);
}

TEST_F(SaisieArticleTest, TheCashierGetsOneOfEachArticleWithTheLotTheModuleChooses) {
    const TGUID cat = Categorie(1);
    const TGUID a = Art("A"), b = Art("B");
    const TGUID lotA = Lot(a, "LA"), lotB = Lot(b, "LB"), choisi = Lot(a, "LC");
    Vue(cat, 1);
    params->SetCaissier(true);
    std::vector<TGUID> demandes;
    // Records which articles the module is asked about and answers with a lot other than the first
    // one created for A, so the line can only hold it if this answer was used.
    module->ChoixLot = [&](const TGUID &art, const TGUID &) {
        demandes.push_back(art);
        return choisi;
    };
    TScriptedPrompts prompts;
    // A arrives with quantity 0 and no lot: the cashier mode raises it to 1 and asks for a lot. B
    // arrives with 3 and its own lot, and both are kept as given.
    view->AddArticlesFromInfoArts({{a, {}, {}, 0}, {b, {}, lotB, 3}});
    Traiter();
    EXPECT_EQ(Lignes_(), (QStringList{"A=1", "B=3"}));
    EXPECT_EQ(demandes, std::vector<TGUID>{a}) << "only the article without a lot";
    Lignes().First();
    EXPECT_EQ(G("lot_id"), choisi);
    Lignes().Next();
    EXPECT_EQ(G("lot_id"), lotB);
    (void)lotA;
}

TEST_F(SaisieArticleTest, TheSearchStatementRunsAgainOnlyWhenItsParametersChanged) {
    const TGUID cat = Categorie(1);
    Vue(cat, 1);
    params->SetFlgcarton(TIntegerKvor(1));
    module->Fmag = TGUID::New();
    auto q = TKvPgSql::CreateRead(TFrBaseDocArt::SqlSearchArt().join(QString()), true);
    EXPECT_TRUE(view->ParamsRechercheChanges()) << "never run";
    view->TableArtChange = true;
    // Filling the parameters also remembers them as those of the last run. That is what later lets
    // ParamsRechercheChanges answer false, and it clears the flag raised for newly created
    // articles.
    view->RemplirParamsRecherche(*q, true);
    EXPECT_EQ(q->ParamByName(QStringLiteral("FINAL"))->AsInteger(), 1);
    EXPECT_EQ(q->ParamByName(QStringLiteral("CARTON"))->AsInteger(), 1);
    EXPECT_EQ(q->ParamByName(QStringLiteral("TYPEDOC"))->AsInteger(), 1);
    EXPECT_EQ(q->ParamByName(QStringLiteral("MAG"))->AsGuid(), module->Fmag);
    EXPECT_TRUE(q->ParamByName(QStringLiteral("CATART"))->IsNull());
    EXPECT_FALSE(view->TableArtChange) << "cleared by the run";
    q->Execute(); // the dossier's function takes them as they are
    EXPECT_FALSE(view->ParamsRechercheChanges()) << "reopened without change: the rows stay";

    struct Cas {
        const char *nom;
        std::function<void()> changer;
    };
    const TGUID mag = module->Fmag;
    const Cas cas[] = {
        {"articles created", [&] { view->TableArtChange = true; }},
        {"another store", [&] { module->Fmag = TGUID::New(); }},
        {"another unit", [&] { params->SetFlgcarton(TIntegerKvor(2)); }},
        {"another stock category", [&] { params->SetCatStock(TGUID::New()); }},
        {"another exercise", [&] { params->SetCodePeriode(TGUID::New()); }},
        {"no unit", [&] { params->SetFlgcarton(TIntegerKvor()); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case first fills the parameters again, which absorbs the change made by the
        // previous one. The single change that follows is then the only possible cause of a new
        // run. The last case depends on this: it goes from the unit 2, set earlier, to none.
        view->RemplirParamsRecherche(*q, false);
        EXPECT_EQ(q->ParamByName(QStringLiteral("FINAL"))->AsInteger(), 0);
        EXPECT_FALSE(view->ParamsRechercheChanges());
        c.changer();
        EXPECT_TRUE(view->ParamsRechercheChanges());
    }
    (void)mag;
}

TEST_F(SaisieArticleTest, ALotChosenOrClearedInItsPopupReachesTheLineAndTheEditor) {
    const TGUID cat = Categorie(3);
    const TGUID a = Art("A");
    const TGUID lot = Lot(a, "L1");
    Vue(cat, 3);
    TScriptedPrompts prompts;
    ASSERT_TRUE(module->InsertOrUpdateArt(a, TGUID(), TGUID(), 2, true, false));
    Lignes().Post();
    std::vector<TGUID> vus;
    view->OnEditLotChange = [&](Tkv7ListfactureView *, const TGUID &l) {
        // The notification arrives while the change counter is raised, that is, during the view's
        // own update of the line. A handler can therefore tell it from an edit made by the user.
        EXPECT_GT(view->FCountDataChg, 0);
        vus.push_back(l);
    };
    view->ChoixLot(true, GuidToText(lot), QStringLiteral("L1"));
    EXPECT_EQ(G("lot_id"), lot);
    EXPECT_EQ(S("numlot"), QStringLiteral("L1"));
    EXPECT_EQ(S("flaglot"), QStringLiteral("O"));
    view->ChoixLot(false, QString(), QString());
    // Clearing writes NULL into the line and not an empty GUID, while the editor is told with an
    // empty GUID, as the list of notified lots shows.
    EXPECT_TRUE(Lignes().FieldByName(QStringLiteral("lot_id"))->IsNull());
    EXPECT_EQ(S("numlot"), QString());
    EXPECT_EQ(vus, (std::vector<TGUID>{lot, TGUID()}));
    EXPECT_EQ(view->FCountDataChg, 0);

    // The add button forgets the article, so that the new lot is listed at the next opening.
    auto q = TKvPgSql::CreateRead(QStringLiteral("select :codeart::uuid, :codemark::uuid"), true);
    view->RemplirParamsLot(*q);
    EXPECT_FALSE(view->ParamsLotChanges());
    int ajouts = 0;
    view->OnEditLot = [&](QObject *) { ++ajouts; };
    view->AjouterLot();
    EXPECT_EQ(ajouts, 1);
    EXPECT_TRUE(view->ParamsLotChanges());
}

// In the scale code, 12345 matches the bar code given to P, and the 01250 after it becomes a
// quantity of 1.25. The carton code is K's second bar code: one carton of 12 gives a quantity of
// 12 and a carton count of 1. The lot code leads to the article that owns the lot, with a quantity
// of 1 and the lot filled in.
TEST_F(SaisieArticleTest, ScannedCodesPutTheirArticleWithTheQuantityTheyCarry) {
    const TGUID cat = Categorie(3);
    struct Cas {
        const char *nom;
        const char *code;
        QStringList lignes;
        double carton;
        bool lot;
    };
    const Cas cas[] = {
        {"weighing scale", "2012345012504", {"P=1.25"}, 0, false},
        {"carton of 12", "C12", {"K=12"}, 1, false},
        {"lot code", "LOT7", {"A=1"}, 0, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The tables are emptied for each case because the same bar codes are given out again;
        // otherwise a scan could match articles left by the previous case.
        ExecAdmin("TRUNCATE listfacture, article, catarticle, lot CASCADE");
        const TGUID p = Art("P"), k = Art("K", 12), a = Art("A");
        Exec("update article set codeabarre = '12345' where id = :p1", {p});
        Exec("update article set codeabarre2 = 'C12' where id = :p1", {k});
        const TGUID lot = Lot(a, "L7", "LOT7");
        Vue(cat, 3);
        TScriptedPrompts prompts;
        EXPECT_TRUE(view->ScanCodeBarreEvent(0, QString::fromLatin1(c.code)));
        Traiter();
        EXPECT_EQ(Lignes_(), c.lignes);
        Lignes().First();
        EXPECT_EQ(N("quantcarton"), c.carton);
        if (c.lot) {
            EXPECT_EQ(G("lot_id"), lot);
            EXPECT_EQ(S("numlot"), QStringLiteral("L7"));
        }
        EXPECT_EQ(view->FCountDataChg, 0);
    }

    // An article already on a line: the duplicate question, and the scan answers true on No.
    TScriptedPrompts prompts({TPromptResult::No});
    EXPECT_TRUE(view->ScanCodeBarreEvent(0, QStringLiteral("C12")));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_TRUE(view->ScanCodeBarreEvent(0, QStringLiteral("C12")));
    EXPECT_EQ(prompts.Asked().size(), 1);
    Traiter();
    EXPECT_EQ(Lignes_(), (QStringList{"A=1", "K=12"}));
    EXPECT_FALSE(view->ScanCodeBarreEvent(0, QStringLiteral("inconnu")));
    EXPECT_EQ(Lignes_(), (QStringList{"A=1", "K=12"}));
}

} // namespace
