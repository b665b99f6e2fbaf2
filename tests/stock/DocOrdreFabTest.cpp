// Manufacturing orders over a real dossier: the status shown and the buttons it offers, the lock
// of closed and cancelled orders, the order's row written beside the document, status changes
// through the database with their rights, the material needs window opened through the window
// registry, the production generated from an order; then the database's transition rules and
// the link that follows the production made from an order.

#include "stock/DocOrdreFab.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgText.h"
#include "framework/Formes.h"
#include "framework/documents/Docs.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "shell/ActionsRegistry.h"
#include "tests/documents/DocArtTestSupport.h"
#include "tests/shell/FenetresEnregistrees.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

// Each test builds its rows straight in the database, opens the order's window on them, acts on
// the frame's methods, and then reads both the widgets and the order's row in facture_ordre_fab,
// so that a difference between what is shown and what is stored comes out. Messages and
// confirmations go through a queue of prepared answers, which must be filled before the click that
// asks. Rights come from an authorisation callback that the tests can change while a window is
// open. A second fixture reuses the same data but calls the database's status function directly,
// without any window. Windows opened through the registries are destroyed after each test, because
// some checks count the top-level windows.
VELMOR_FENETRE_ENREGISTREE(TFoKvListeClient)
// Stands for the material needs window where that window is not registered.
VELMOR_FENETRE_ENREGISTREE(TFoBesoinsOrdreFabEssai)

namespace {

const TInscription gInscription([] { InscrireEnregistree<TFoKvListeClient>("b40f0000", 1); });

// The top-level windows of class W.
template <class W> QList<W *> Fenetres() {
    QList<W *> r;
    // topLevelWidgets also returns hidden windows, so an empty result means that no such window
    // exists, not merely that none is shown.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *x = dynamic_cast<W *>(w))
            r << x;
    return r;
}

// The order of this list is the order in which BoutonsVisibles returns its names, so the expected
// lists in the tests must follow it.
const QStringList kBoutons = {QStringLiteral("btPlanifierOF"),  QStringLiteral("btDemarrerOF"),
                              QStringLiteral("btCloturerOF"),   QStringLiteral("btAnnulerOF"),
                              QStringLiteral("btRouvrirOF"),    QStringLiteral("btBesoinsOF"),
                              QStringLiteral("btGenererProdOF")};

// The server's message of a refusal, without the severity and the context the data layer keeps.
QString Refus(const std::exception &e) {
    // For example "ERROR:  Statut inconnu\nCONTEXT: ..." becomes "Statut inconnu": the pattern
    // drops the capitals, the colon and the spaces at the start, and only the first line is kept.
    // A message that itself spans several lines would be cut after the first.
    QString t = MessageException(e);
    t.remove(QRegularExpression(QStringLiteral("^[A-Z]+: +")));
    return t.section(QLatin1Char('\n'), 0, 0);
}

// Fixture that holds one order category, one product, one material and two stores, one for
// products and one for materials. A test normally creates an order with Ordre, opens it with
// Ouvrir and compares the stored row through Ligne. GoogleTest builds a new object for each test,
// so the ids and the refused rights start afresh.
class OrdreFabTest : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        // A skip or a fatal failure in the base only leaves the base's SetUp, so it has to be
        // tested here before any statement is sent to the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables whose foreign keys refer to these two.
        ExecAdmin("TRUNCATE magazin, facture_ordre_fab CASCADE");
        // Order and production categories start from none. The generation test depends on it,
        // since its first click expects that no category of type 9 exists.
        Exec("DELETE FROM catfacture WHERE typex IN (9, 33)");
        // Negative stock is allowed by default so that saving does not depend on stock rows. The
        // test of the material check turns it off for itself, and this line sets it again for the
        // next test.
        InfoUserDossier()->InfoUser().FAutoriStockNeg = true;
        for (const TGUID &m : {magasin, magasinMat}) {
            auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, nom) values (:id, :nom)"),
                                           true);
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(m);
            q->ParamByName(QStringLiteral("nom"))
                ->SetAsString(m == magasin ? QStringLiteral("Produits") : QStringLiteral("Matières"));
            q->Execute();
        }
        catOF = Categorie(33);
        produit = Article("P1");
        matiere = Article("M1", 4);
        // Kept so that TearDown can put it back: the callback installed next captures this fixture
        // and must not be called once the fixture is gone.
        FAutorisationAvant = RegistreActions().Autorisation();
        // Grants each right that is not named in refuses. The list is read at the time of the
        // call, so a test can withdraw a right after the window has opened.
        RegistreActions().SetAutorisation([this](const QString &d) { return !refuses.contains(d); });
    }
    void TearDown() override {
        RegistreActions().SetAutorisation(FAutorisationAvant);
        // Windows the tests opened through the registries; deleting one may take others along.
        QList<QPointer<QWidget>> ouvertes;
        // The windows are collected before any is deleted, because deleting changes the list of
        // top-level widgets. The fixture's own window is left out of this list.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoBase *>(w) && w != window.data())
                ouvertes << w;
        // A window destroyed together with an earlier one has turned its QPointer null, and
        // deleting null does nothing.
        for (const QPointer<QWidget> &w : ouvertes)
            delete w.data();
        DocArtFixture::TearDown();
    }

    // An order with one product and one material line (materials in their own store); with a
    // row in facture_ordre_fab when statut is 0 or more.
    TGUID Ordre(int statut = -1, bool verrou = false) {
        // The lock is stored as given, not worked out from the status: a closed or cancelled order
        // needs verrou passed as true as well. With the default status of -1 the document exists
        // but has no row in facture_ordre_fab.
        const TGUID d = Document(catOF, 33, false, "OF-1");
        // The document's header carries the product store only; the material store appears nowhere
        // but on the material line.
        Sql("update facture set mag_id = :autre where id = :d", d, magasin);
        int n = 0;
        // The sign of typex tells the two kinds of line apart: 33 for the product, -33 for the
        // material. They get nordre 1 and 2 and a quantity of 10 each, a figure the stock test
        // relies on.
        for (const auto &[typex, art, mag] :
             {std::tuple{33, produit, magasin}, std::tuple{-33, matiere, magasinMat}}) {
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral("insert into listfacture (typex, codefact_id, codeart_id, mag_id, quantite, "
                               "quantunite, nordre, nordredup) values (:t, :d, :a, :m, 10, 10, :n, 1)"),
                true);
            q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
            q->ParamByName(QStringLiteral("d"))->SetAsGuid(d);
            q->ParamByName(QStringLiteral("a"))->SetAsGuid(art);
            q->ParamByName(QStringLiteral("m"))->SetAsGuid(mag);
            q->ParamByName(QStringLiteral("n"))->SetAsInteger(++n);
            q->Execute();
        }
        if (statut >= 0) {
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral(
                    "insert into facture_ordre_fab (facture_id, codeperiode_id, statut, verrouille) "
                    "values (:d, :p, :s, :v)"),
                true);
            q->ParamByName(QStringLiteral("d"))->SetAsGuid(d);
            q->ParamByName(QStringLiteral("p"))->SetAsGuid(periode);
            q->ParamByName(QStringLiteral("s"))->SetAsInteger(statut);
            q->ParamByName(QStringLiteral("v"))->SetAsBoolean(verrou);
            q->Execute();
        }
        return d;
    }

    // Opens the order in the fixture's window and returns its frame, or null if no window was
    // made. A null id opens a new order. The previous window is deleted first, so a frame obtained
    // from an earlier call must not be used after this one.
    TFrBaseDocOrdreFab *Ouvrir(const TGUID &doc = TGUID()) {
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(catOF);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        window = TFoBase::Create<TFoKvDocOrdreFab>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Lets the events posted during creation run, so that the tests look at a settled window.
        QCoreApplication::processEvents();
        auto *f = window ? static_cast<TFoKvDocOrdreFab *>(window.data())->Frame() : nullptr;
        // A line grid may open with a new line being entered. It is cancelled in both the product
        // and the material lines, so that no half-entered line takes part in a later save.
        if (f)
            for (TKvModuleListFacture *m : {f->modListfact(), f->modListfactMat()})
                if (m->listfacture()->State() == dsInsert)
                    m->listfacture()->Cancel();
        return f;
    }

    // The order's row: "statut|verrouille|date_debut_prev|date_fin_prev|codeprod_id", "" without one.
    QString Ligne(const TGUID &d) {
        // concat_ws skips nulls, so each nullable column is replaced by a dash to keep the five
        // places. Booleans come out as t or f and the dates lose their time: a draft planned to
        // start on 4 May 2026 reads "0|f|2026-05-04|-|-".
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select concat_ws('|', statut, verrouille, coalesce(date_debut_prev::date::text, '-'), "
                "coalesce(date_fin_prev::date::text, '-'), coalesce(codeprod_id::text, '-')) "
                "from facture_ordre_fab where facture_id = :d"),
            true);
        q->ParamByName(QStringLiteral("d"))->SetAsGuid(d);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
    void Sql(const char *sql, const TGUID &d, const TGUID &autre = TGUID()) {
        auto q = TKvPgSql::CreateWrite(QString::fromUtf8(sql), true);
        q->ParamByName(QStringLiteral("d"))->SetAsGuid(d);
        // The second id is bound only when the statement names it, so statements with one
        // parameter can leave it out. Each statement must contain :d, which is bound in any case.
        if (QString::fromUtf8(sql).contains(QLatin1String(":autre")))
            q->ParamByName(QStringLiteral("autre"))->SetAsGuid(autre);
        q->Execute();
    }
    // A production made from order d, linked as its save links it.
    TGUID ProductionDe(const TGUID &d) {
        // Each call also creates a production category of its own, which counts among those
        // offered by the generation. The link goes from the order, as the source, to the
        // production, as the copy; on its insertion the database fills codeprod_id in the order's
        // row, and creates that row if there was none.
        const TGUID p = Document(Categorie(9), 9, false, "BP-1");
        Sql("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:d, :autre)", d, p);
        return p;
    }
    // Every question asked so far, for the failure messages.
    std::string Questions() const {
        QStringList r;
        for (const TPromptRequest &q : prompts.Asked())
            r << q.Text;
        return r.join(QLatin1String(" / ")).toStdString();
    }
    static QStringList BoutonsVisibles(TFrBaseDocOrdreFab *f) {
        QStringList r;
        // Cuts the two letters at each end: "btPlanifierOF" has 13 characters, and the 9 from
        // position 2 give "Planifier".
        for (const QString &b : kBoutons)
            if (f->BoutonOFVisible(b))
                r << b.mid(2, b.size() - 4);
        return r;
    }

    const TGUID magasinMat = TGUID::New();
    TGUID catOF, produit, matiere;
    // Names of the rights refused to the user, read by the callback set in SetUp.
    QStringList refuses;
    TVelmorAutorisation FAutorisationAvant;
};

// --- display ---

TEST_F(OrdreFabTest, EachStatusShowsItsTextColoursButtonsAndLock) {
    struct Cas {
        int statut;
        bool verrou, droit;
        const char *texte;
        QRgb fond, encre;
        QStringList boutons;
    };
    // A draft has no colours of its own and takes those of the palette, so the expected values are
    // read from it rather than written as constants.
    const QPalette pal = QGuiApplication::palette();
    // The closed status appears twice, with and without the right to reopen, and only the Rouvrir
    // button differs. A cancelled order offers no reopening even to a user who has that right.
    // Production can be generated from statuses 1 and 2 only.
    const Cas cas[] = {
        {0,
         false,
         true,
         "Brouillon",
         pal.color(QPalette::Base).rgb(),
         pal.color(QPalette::Text).rgb(),
         {"Planifier", "Demarrer", "Annuler", "Besoins"}},
        {1, false, true, "Planifié", 0xD8F0FF, 0x000080, {"Demarrer", "Annuler", "Besoins", "GenererProd"}},
        {2, false, true, "En cours", 0xFFF0CC, 0xAA5500, {"Cloturer", "Annuler", "Besoins", "GenererProd"}},
        {3, true, true, "Clôturé (verrouillé)", 0xD8F5D8, 0x008000, {"Rouvrir", "Besoins"}},
        {3, true, false, "Clôturé (verrouillé)", 0xD8F5D8, 0x008000, {"Besoins"}},
        {4, true, true, "Annulé (verrouillé)", 0xFFD6D6, 0x800000, {"Besoins"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte + std::string(c.droit ? "" : " sans droit"));
        // Set before the window opens, since the buttons offered depend on the right.
        refuses = c.droit ? QStringList() : QStringList{QStringLiteral("production.of.rouvrir")};
        TFrBaseDocOrdreFab *f = Ouvrir(Ordre(c.statut, c.verrou));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->grpOrdreFab()->Visible());
        EXPECT_EQ(f->EdtStatutOF()->Text(), QString::fromUtf8(c.texte));
        // Passing the constant through QColor makes it opaque: 0xD8F0FF becomes 0xFFD8F0FF, the
        // form that rgb() returns. Compared as it stands, it would differ by its alpha part.
        EXPECT_EQ(f->EdtStatutOF()->StyleColor().rgb(), QColor(c.fond).rgb());
        EXPECT_EQ(f->EdtStatutOF()->StyleTextColor().rgb(), QColor(c.encre).rgb());
        EXPECT_EQ(BoutonsVisibles(f), c.boutons);
        EXPECT_EQ(f->DateDebPrevOF()->ReadOnly(), c.verrou);
        EXPECT_EQ(f->DateFinPrevOF()->ReadOnly(), c.verrou);
        EXPECT_EQ(f->MagasinMat()->isEnabled(), !c.verrou);
        // The casts give both views one common type, which the braced list needs in order to be
        // walked by a single loop.
        for (TGridTableView *v :
             {static_cast<TGridTableView *>(f->view()), static_cast<TGridTableView *>(f->viewmat())}) {
            EXPECT_EQ(v->OptionsData().Editing, !c.verrou);
            EXPECT_EQ(v->OptionsData().Appending, !c.verrou);
            EXPECT_EQ(v->OptionsData().Deleting, !c.verrou);
            // Insertion is off whether the order is locked or not; an open order gets new lines by
            // appending only.
            EXPECT_FALSE(v->OptionsData().Inserting);
        }
    }
    // No authorisation installed: the reopening is not offered.
    RegistreActions().SetAutorisation(nullptr);
    EXPECT_EQ(BoutonsVisibles(Ouvrir(Ordre(3, true))), QStringList{"Besoins"});
    // An unknown status makes the function return false and leave its output as it was, so the
    // text set here must come back unchanged.
    TAffichageStatutOF a{QStringLiteral("avant"), Qt::red, Qt::blue};
    EXPECT_FALSE(AffichageStatutOF(5, a));
    EXPECT_EQ(a.Texte, QStringLiteral("avant"));
}

// --- the order's row ---

TEST_F(OrdreFabTest, AnOrderWithoutRowIsADraftAndItsFirstSaveCreatesTheRow) {
    // A new order, with no document behind it, must already look like a draft before the second
    // part opens a saved document that has no row.
    TFrBaseDocOrdreFab *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->EdtStatutOF()->Text(), QStringLiteral("Brouillon"));
    EXPECT_EQ(BoutonsVisibles(f), (QStringList{"Planifier", "Demarrer", "Annuler", "Besoins"}));

    const TGUID d = Ordre();
    f = Ouvrir(d);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->StatutOF(), 0);
    EXPECT_EQ(f->EdtStatutOF()->Text(), QStringLiteral("Brouillon"));
    // Opening an order without a row does not count as a change by the user; only the date entered
    // next does.
    EXPECT_FALSE(f->ModifiedByUser());
    f->DateDebPrevOF()->SetDate(DateTime::FromQDate(QDate(2026, 5, 4)));
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(f->SauverFiche()) << Questions();
    EXPECT_EQ(Ligne(d), QStringLiteral("0|f|2026-05-04|-|-"));
}

TEST_F(OrdreFabTest, TheSaveWritesOnlyThePlannedDatesAndNoneAtOrBeforeDayZero) {
    const TGUID d = Ordre(2);
    const TGUID prodAvant = ProductionDe(d);
    // 1899-12-30 is day zero of the date type used by the editors, so it can be stored in the row
    // and still mean that there is no date.
    Sql("update facture_ordre_fab set date_debut_prev = '2026-02-01', date_fin_prev = '1899-12-30' "
        "where facture_id = :d",
        d);
    TFrBaseDocOrdreFab *f = Ouvrir(d);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CodeProdLien(), prodAvant);
    EXPECT_EQ(DateTime::ToQDate(f->DateDebPrevOF()->Date()), QDate(2026, 2, 1));
    // Day zero is no date.
    EXPECT_TRUE(f->DateFinPrevOF()->IsNull());

    // Meanwhile a second production was made from the order and someone moved its status.
    const TGUID prodApres = TGUID::New();
    // Changes the row behind the open window, which still holds status 2, no lock and the first
    // production. If the save wrote those back, the comparison below would show them.
    Sql("update facture_ordre_fab set codeprod_id = :autre, statut = 1, verrouille = true where facture_id = "
        ":d",
        d, prodApres);
    // A date before day zero is accepted by the editor but stored as null, hence the dash expected
    // for the start.
    f->DateDebPrevOF()->SetDate(DateTime::FromQDate(QDate(1850, 1, 1)));
    f->DateFinPrevOF()->SetDate(DateTime::FromQDate(QDate(2026, 6, 30)));
    ASSERT_TRUE(f->SauverFiche()) << Questions();
    // Status, lock and production are those set in the meantime; the two dates are those of the
    // window. PostgreSQL writes a uuid in lower case, so the expected id is converted to match.
    EXPECT_EQ(Ligne(d), QStringLiteral("1|t|-|2026-06-30|") + GuidToText(prodApres).toLower());
    f->DateFinPrevOF()->SetDate(NullDate);
    ASSERT_TRUE(f->SauverFiche()) << Questions();
    EXPECT_EQ(Ligne(d), QStringLiteral("1|t|-|-|") + GuidToText(prodApres).toLower());
}

TEST_F(OrdreFabTest, ALockedOrderRefusesSaving) {
    const TGUID d = Ordre(4, true);
    TFrBaseDocOrdreFab *f = Ouvrir(d);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->VerrouilleOF());
    EXPECT_TRUE(f->DateDebPrevOF()->ReadOnly());
    // Marks the order as changed although its editors are locked, so that the save has something
    // to refuse.
    f->SetModifiedByUser(true);
    prompts.Add(TPromptResult::OK);
    // The list of questions only grows, so its size beforehand is both the base of the count and
    // the index of the next message.
    const int avant = prompts.Asked().size();
    EXPECT_FALSE(f->SauverFiche());
    ASSERT_EQ(prompts.Asked().size(), avant + 1);
    EXPECT_EQ(prompts.Asked().at(avant).Text,
              QStringLiteral("Cet ordre de fabrication est verrouillé (clôturé ou annulé) : enregistrement "
                             "impossible."));
    EXPECT_EQ(Ligne(d), QStringLiteral("4|t|-|-|-"));
}

// --- status changes ---

TEST_F(OrdreFabTest, StatusChangesAskFirstAndTakeWhatTheDatabaseAnswers) {
    const TGUID d = Ordre(0);
    TFrBaseDocOrdreFab *f = Ouvrir(d);
    ASSERT_NE(f, nullptr);
    // The answer has to be queued before the click, which asks and reads the reply within the same
    // call. Answering No must leave the stored row untouched.
    prompts.Add(TPromptResult::No);
    f->btPlanifierOFClick();
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Passer cet ordre de fabrication au statut « Planifié » ?"));
    EXPECT_EQ(Ligne(d), QStringLiteral("0|f|-|-|-"));
    prompts.Add(TPromptResult::Yes);
    f->btPlanifierOFClick();
    EXPECT_EQ(f->StatutOF(), 1);
    EXPECT_EQ(f->EdtStatutOF()->Text(), QStringLiteral("Planifié"));
    EXPECT_EQ(Ligne(d), QStringLiteral("1|f|-|-|-"));

    // A refused transition keeps what is shown.
    ProductionDe(d);
    prompts.Add(TPromptResult::Yes);
    // The confirmation was accepted, so the refusal comes from the database and leaves the click
    // as an exception. The failure recorded after the call catches the case where nothing is
    // thrown.
    try {
        f->btAnnulerOFClick();
        ADD_FAILURE() << "cancelled";
    } catch (const std::exception &e) {
        EXPECT_EQ(
            Refus(e),
            QStringLiteral("Annulation impossible : une production est liée à cet ordre de fabrication."));
    }
    EXPECT_EQ(f->StatutOF(), 1);
    EXPECT_EQ(f->EdtStatutOF()->Text(), QStringLiteral("Planifié"));

    // Closing locks; only the reopening needs the right.
    prompts.Add(TPromptResult::Yes);
    f->btDemarrerOFClick();
    prompts.Add(TPromptResult::Yes);
    f->btCloturerOFClick();
    EXPECT_TRUE(f->VerrouilleOF());
    EXPECT_EQ(BoutonsVisibles(f), (QStringList{"Rouvrir", "Besoins"}));
    // The right is withdrawn after the button was offered, and the click must check it again.
    // Exactly one more prompt is expected, the refusal itself, without a confirmation first.
    refuses << QStringLiteral("production.of.rouvrir");
    const int avant = prompts.Asked().size();
    prompts.Add(TPromptResult::OK);
    f->btRouvrirOFClick();
    ASSERT_EQ(prompts.Asked().size(), avant + 1);
    EXPECT_EQ(prompts.Asked().at(avant).Text,
              QStringLiteral("Vous ne disposez pas de la permission « Rouvrir OF clôturé »."));
    EXPECT_EQ(f->StatutOF(), 3);
    // With no authorisation callback at all, reopening is refused just as when the right is
    // denied.
    RegistreActions().SetAutorisation(nullptr);
    prompts.Add(TPromptResult::OK);
    f->btRouvrirOFClick();
    EXPECT_EQ(f->StatutOF(), 3);
    RegistreActions().SetAutorisation([](const QString &) { return true; });
    prompts.Add(TPromptResult::Yes);
    f->btRouvrirOFClick();
    EXPECT_EQ(f->StatutOF(), 2);
    EXPECT_FALSE(f->VerrouilleOF());
    // Only the status and the lock are compared, because the row now also carries the id of the
    // linked production.
    EXPECT_TRUE(Ligne(d).startsWith(QStringLiteral("2|f|")));
}

TEST_F(OrdreFabTest, StatusChangesNeedTheModifyRightAndAWritableExercise) {
    const TGUID d = Ordre(0);
    struct Cas {
        const char *nom;
        std::function<void()> regler;
        const char *message;
    };
    // The cases run in order and share the fixture: the second clears the restricted access set by
    // the first, so that its message can come only from the closed exercise.
    const Cas cas[] = {
        {"lecture seule",
         [&] {
             TAccessCompe a = FullAccessCompe();
             // 1 | 8 is 9, the same access that the database test gives to its group.
             a.Attrib = 1 | 8;
             group->entries[GuidToText(catOF)] = a;
         },
         "Vous n'avez pas l'autorisation de modifier cet ordre de fabrication."},
        {"exercice clos",
         [&] {
             group->entries.clear();
             exerciceClos = true;
         },
         "L'exercice de cet ordre de fabrication est clôturé ou en lecture seule : opération impossible."},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        c.regler();
        TFrBaseDocOrdreFab *f = Ouvrir(d);
        ASSERT_NE(f, nullptr);
        // Both methods are called directly, whatever buttons the window shows, so this tests their
        // own checks. They must refuse before changing the status, as the row read after the loop
        // confirms.
        for (const auto &clic :
             {&TFrBaseDocOrdreFab::btDemarrerOFClick, &TFrBaseDocOrdreFab::btGenererProdOFClick}) {
            try {
                (f->*clic)();
                ADD_FAILURE() << "allowed";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
            }
        }
        EXPECT_EQ(Ligne(d), QStringLiteral("0|f|-|-|-"));
    }
}

// --- material needs and production ---

TEST_F(OrdreFabTest, MaterialNeedsOpenThroughTheRegistryOnTheOrder) {
    // The window is looked up by its registered id rather than by class, so the test works with
    // whichever window holds that id; the substitute is registered only when the id is free.
    const TGUID besoins = TextToGuid(QLatin1String(TFrBaseDocOrdreFab::GuidBesoins));
    TFormeItem *item = nullptr;
    for (int i = 0; i < Formes().Count() && !item; ++i)
        if (Formes().Item(i).Guid() == besoins)
            item = &Formes().Item(i);
    if (!item) {
        Formes().AddAction(besoins, FormeClasseOf<TFoBesoinsOrdreFabEssai>(),
                           InfoParamsClassOf<TParamsEnregistres>());
        item = Formes().ActionByClass(FormeClasseOf<TFoBesoinsOrdreFabEssai>());
    }
    ASSERT_NE(item, nullptr);
    // Locked orders open it as well, without being saved.
    const TGUID d = Ordre(3, true);
    TFrBaseDocOrdreFab *f = Ouvrir(d);
    ASSERT_NE(f, nullptr);
    f->BoutonOF(QStringLiteral("btBesoinsOF"))->click();
    QCoreApplication::processEvents();
    QList<TGUID> ouverts;
    // The class is taken from the registry entry, so the search finds the real window or the
    // substitute alike. Comparing the whole list also proves that only one was opened.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = dynamic_cast<TFoBase *>(w); b && item->BaseClasses().InheritsFrom(b))
            ouverts << b->InfoParams()->Id();
    EXPECT_EQ(ouverts, QList<TGUID>{d});
}

// Three clicks on one order, with no category, then two, then one. The first moves the order from
// planned to started, so the next two begin from status 2.
TEST_F(OrdreFabTest, GeneratingStartsAPlannedOrderAndOpensItsProduction) {
    const TGUID d = Ordre(1);
    TFrBaseDocOrdreFab *f = Ouvrir(d);
    ASSERT_NE(f, nullptr);
    // The header knows only the product store, so this value can come only from the material line.
    EXPECT_EQ(f->InfoParams()->MagMat(), magasinMat);

    // No production category: the order has started, nothing opens.
    prompts.Add(TPromptResult::OK);
    // The status changes before a category is looked for, which is why the order is already
    // started when the message appears.
    f->btGenererProdOFClick();
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Aucune catégorie de document de production configurée."));
    EXPECT_EQ(f->StatutOF(), 2);
    EXPECT_TRUE(Ligne(d).startsWith(QStringLiteral("2|f|")));
    EXPECT_TRUE(Fenetres<TFoKvDocProduction>().isEmpty());

    // Two categories are offered; closing the choice opens nothing.
    const TGUID cat1 = Categorie(9);
    const TGUID cat2 = Categorie(9);
    // Gives the two categories known names, so that both the labels and their order in the menu
    // can be checked.
    Sql("update catfacture set categorie = case when id = :d then 'A prod' else 'B prod' end "
        "where typex = 9",
        cat1);
    QStringList offertes;
    // The click does not return while the menu is open, so the reply is scheduled beforehand and
    // runs inside the menu's own event loop. Closing the menu ends that loop without a choice;
    // otherwise the test would hang there.
    QTimer::singleShot(0, [&] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : m->actions())
                offertes << a->text();
            m->close();
        }
    });
    f->btGenererProdOFClick();
    EXPECT_EQ(offertes, (QStringList{"A prod", "B prod"}));
    EXPECT_TRUE(Fenetres<TFoKvDocProduction>().isEmpty());

    // One category is taken at once; the order is the production's only source.
    Sql("delete from catfacture where id = :d", cat2);
    const TGUID client = TGUID::New();
    Sql("insert into client (id, typex, raisonsociale) values (:d, 1, 'Atelier')", client);
    // The generation asks for the client in a dialogue, so the reply is prepared before the click:
    // it puts the client's id in the dialogue's parameters and closes it with OK.
    RepondreAuDialogue([&](TFoBase *l) {
        l->InfoParams()->SetId(client);
        l->SetModalResult(mrOk);
    });
    f->btGenererProdOFClick();
    const QList<TFoKvDocProduction *> productions = Fenetres<TFoKvDocProduction>();
    ASSERT_EQ(productions.size(), 1);
    TFrBaseDocProduction *p = productions.first()->Frame();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->InfoParams()->Codefacts().size(), 1);
    EXPECT_EQ(p->InfoParams()->Codefacts().first().Code, d);
    EXPECT_EQ(p->InfoParams()->CodeCat(), cat1);
    EXPECT_EQ(p->InfoParams()->MagMat(), magasinMat);
    EXPECT_EQ(p->InfoParams()->mag(), magasin) << "the products go to the order's store";
    EXPECT_EQ(p->modListfact()->listfacture()->RecordCount(), 1);
    EXPECT_EQ(p->modListfactMat()->listfacture()->RecordCount(), 1);

    // Saving the production links it to the order.
    ASSERT_TRUE(p->SauverFiche()) << Questions();
    // The save inserts the link and the database copies the production's id into the order's row;
    // the status stays at 2.
    EXPECT_EQ(Ligne(d), QStringLiteral("2|f|-|-|") + GuidToText(p->InfoParams()->Id()).toLower());
}

// With negative stock refused, the production made from an order checks its materials in the
// stock its save moves (its category's stock category, not the first one by name) and in the
// material store: saved when that store holds what the order needs, refused naming the material
// when it does not. A production pays nothing, so no cash fields are offered.
TEST_F(OrdreFabTest, AProductionFromAnOrderChecksItsMaterialsInTheMaterialStore) {
    InfoUserDossier()->InfoUser().FAutoriStockNeg = false;
    // The production's category moves "Stock principal"; another stock category sorts first.
    const TGUID production = Categorie(9), stock = TGUID::New(), atelier = TGUID::New();
    Sql("insert into catstock (id, categorie) values (:d, 'Stock principal')", stock);
    Sql("insert into catstock (id, categorie) values (:d, 'Stock atelier')", atelier);
    Sql("insert into docstock (codecat_id, catfact_id, typex) values (:d, :autre, 9)", stock, production);
    const TGUID client = TGUID::New();
    Sql("insert into client (id, typex, raisonsociale) values (:d, 1, 'Atelier')", client);
    // The same 10 units are placed first in the material store, where the save must pass, then in
    // the product store, where it must fail.
    for (const auto &[dans, attendu] : {std::pair{magasinMat, true}, std::pair{magasin, false}}) {
        SCOPED_TRACE(dans == magasinMat ? "stock in the material store" : "stock in the product store");
        // Removes the movements of the previous round, which would otherwise add to the stock
        // counted in this one.
        ExecAdmin("TRUNCATE mvtstockart");
        // The stock equals the quantity of the material line: 10 less 10 leaves 0, which is not
        // negative, so the first round sits exactly at the limit.
        auto mvt = TKvPgSql::CreateWrite(
            QStringLiteral("insert into mvtstockart (codeart_id, mag_id, catstock_id, quantite) "
                           "values (:a, :m, :s, 10)"),
            true);
        mvt->ParamByName(QStringLiteral("a"))->SetAsGuid(matiere);
        mvt->ParamByName(QStringLiteral("s"))->SetAsGuid(stock);
        mvt->ParamByName(QStringLiteral("m"))->SetAsGuid(dans);
        mvt->Execute();
        const TGUID d = Ordre(2);
        TFrBaseDocOrdreFab *f = Ouvrir(d);
        ASSERT_NE(f, nullptr);
        RepondreAuDialogue([&](TFoBase *l) {
            l->InfoParams()->SetId(client);
            l->SetModalResult(mrOk);
        });
        f->btGenererProdOFClick();
        const QList<TFoKvDocProduction *> productions = Fenetres<TFoKvDocProduction>();
        ASSERT_EQ(productions.size(), 1);
        TFrBaseDocProduction *p = productions.first()->Frame();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->InfoParams()->CatStock(), stock);
        EXPECT_FALSE(p->LayoutBase()->FindGroup(QStringLiteral("GrpMonaie"))->Visible());
        const qsizetype avant = prompts.Asked().size();
        // An answer is queued only when a message is expected, so none is left over after the
        // successful round.
        if (!attendu)
            prompts.Add(TPromptResult::OK);
        EXPECT_EQ(p->SauverFiche(), attendu) << Questions();
        if (attendu) {
            EXPECT_EQ(prompts.Asked().size(), avant) << Questions();
        } else {
            ASSERT_GT(prompts.Asked().size(), avant);
            // The stock is given as 0 although 10 units exist in the product store, which shows
            // that only the material store was counted.
            EXPECT_EQ(prompts.Asked().last().Text,
                      QStringLiteral(
                          "Erreur stock négative\r\nLigne 1 : M1 Désignation M1 (stock 0, quantité 10)"));
        }
        // Each round expects exactly one production window, so this one must be gone before the
        // next starts.
        delete productions.first();
        Exec("DELETE FROM lienfact");
    }
    // The docstock row refers to the stock category, so it is removed before the category itself.
    Sql("delete from docstock where codecat_id = :d", stock);
    Sql("delete from catstock where id in (:d, :autre)", stock, atelier);
}

// --- the database's rules ---

class OrdreFabSqlTest : public OrdreFabTest {
protected:
    // The refusal of of_changer_statut, or the answer "statut|verrouille|debut?|fin?".
    QString Changer(const TGUID &d, int statut) {
        // A refusal is returned as text like any answer, so one comparison covers both outcomes.
        // An order just started gives "2|f|t|f": status 2, unlocked, with an actual start and no
        // actual end.
        try {
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral("select concat_ws('|', statut, verrouille, date_debut_reel is not null, "
                               "date_fin_reel is not null) from public.of_changer_statut(:d, "
                               "CAST(:s AS smallint))"),
                true);
            q->ParamByName(QStringLiteral("d"))->SetAsGuid(d);
            q->ParamByName(QStringLiteral("s"))->SetAsInteger(statut);
            q->Execute();
            return q->AsString(0);
        } catch (const std::exception &e) {
            return Refus(e);
        }
    }
};

TEST_F(OrdreFabSqlTest, TransitionsFollowTheTable) {
    // From each status, the targets allowed (the same status changes nothing).
    const QList<int> permis[] = {{0, 1, 2, 4}, {1, 2, 4}, {2, 3, 4}, {2, 3}, {4}};
    for (int de = 0; de <= 4; ++de)
        for (int vers = 0; vers <= 4; ++vers) {
            SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(de).arg(vers).toStdString());
            // A new order for each of the 25 pairs, so that no transition depends on an earlier
            // one. Statuses 3 and 4 are created locked, as they would be after a real change.
            const TGUID d = Ordre(de, de >= 3);
            const QString r = Changer(d, vers);
            // An allowed change also sets the lock from the target: 2 to 3 answers "3|t|", and 3
            // to 2 answers "2|f|". Leaving the cancelled status has a message of its own; other
            // refusals name the two statuses.
            if (permis[de].contains(vers))
                EXPECT_TRUE(r.startsWith(QStringLiteral("%1|%2|").arg(vers).arg(vers >= 3 ? "t" : "f")))
                    << r.toStdString();
            else if (de == 4)
                EXPECT_EQ(r, QStringLiteral(
                                 "Cet ordre de fabrication est annulé : son statut ne peut plus changer."));
            else
                EXPECT_TRUE(r.startsWith(QStringLiteral("Passage du statut « "))) << r.toStdString();
        }
    EXPECT_EQ(Changer(TGUID::New(), 1), QStringLiteral("Ordre de fabrication introuvable ou supprimé."));
    EXPECT_EQ(Changer(Ordre(0), 7), QStringLiteral("Statut d'ordre de fabrication inconnu : 7"));
    // An order without row starts as a draft.
    EXPECT_EQ(Changer(Ordre(), 1), QStringLiteral("1|f|f|f"));
}

TEST_F(OrdreFabSqlTest, ActualDatesAreKeptAcrossAReopening) {
    const TGUID d = Ordre(0);
    EXPECT_EQ(Changer(d, 2), QStringLiteral("2|f|t|f"));
    // No order is named in the query: SetUp emptied the table, so it holds only this test's row.
    const QString debut = Texte(QStringLiteral("select date_debut_reel::text from facture_ordre_fab"));
    EXPECT_EQ(Changer(d, 3), QStringLiteral("3|t|t|t"));
    // Reopening erases the actual end but keeps the actual start, which is then compared as text
    // to show that it was not set again.
    EXPECT_EQ(Changer(d, 2), QStringLiteral("2|f|t|f"));
    EXPECT_EQ(Texte(QStringLiteral("select date_debut_reel::text from facture_ordre_fab")), debut);
}

TEST_F(OrdreFabSqlTest, TheLinkedProductionFollowsItsLinkAndBlocksTheCancellation) {
    const TGUID d = Ordre();
    const TGUID p = ProductionDe(d);
    // The link made the row.
    EXPECT_EQ(Ligne(d), QStringLiteral("0|f|-|-|") + GuidToText(p).toLower());
    EXPECT_EQ(Changer(d, 4),
              QStringLiteral("Annulation impossible : une production est liée à cet ordre de fabrication."));
    // Deleting a production means dating its deletion, not removing its row. The database then
    // clears the order's link, and the cancellation refused just before goes through.
    Sql("update facture set datesuppression = now() where id = :d", p);
    EXPECT_EQ(Ligne(d), QStringLiteral("0|f|-|-|-"));
    EXPECT_EQ(Changer(d, 4), QStringLiteral("4|t|f|f"));
}

TEST_F(OrdreFabSqlTest, TheDatabaseChecksTheRightAndTheExercise) {
    const TGUID d = Ordre(0);
    // The user moved to a group that may only read the orders, by the dossier's administration.
    const TGUID groupe = TGUID::New();
    // The name is placed in the text as a quoted SQL literal, because the statements below are
    // sent together as one string without parameters.
    const QString role = QLatin1Char('\'') + db->UserName() + QLatin1Char('\'');
    // The user's row is replaced by one with the name of the current connection, in a group whose
    // access to the order category is 9. The function must then refuse by itself, with no window
    // checking the right beforehand.
    ExecAdmin(QStringLiteral("delete from utilisateurs where upper(username) = upper(%1);"
                             "insert into usergroups (id, nom, access) values ('%2', 'Atelier', "
                             "jsonb_build_object('documents', jsonb_build_array(jsonb_build_object('uid', "
                             "CAST('%3' AS uuid)::text, 'access', '9'))));"
                             "insert into utilisateurs (id, username, nom, actif, usergroup_id) values "
                             "(gen_random_uuid(), %1, 'Moi', true, '%2')")
                  .arg(role, GuidToText(groupe), GuidToText(catOF)));
    EXPECT_EQ(Changer(d, 1),
              QStringLiteral("Vous n'avez pas l'autorisation de modifier cet ordre de fabrication."));
    // Back in no group: what is refused now is the closed exercise.
    ExecAdmin(QStringLiteral("update utilisateurs set usergroup_id = null where upper(username) = upper(%1)")
                  .arg(role));
    // The closure takes the id of the fixture's period, the one written in the order's row.
    Sql("insert into periodeclotures (id, nom, cloture) values (:d, 'Close', true)", periode);
    EXPECT_EQ(Changer(d, 1),
              QStringLiteral(
                  "L'exercice de cet ordre de fabrication est clôturé : changement de statut impossible."));
    EXPECT_EQ(Ligne(d), QStringLiteral("0|f|-|-|-"));
}

// A plain test without the fixture: it reads the registry of document editors and needs no
// dossier.
TEST(FoKvDocOrdreFab, OrdersHaveTheirEditor) {
    TDocItem *item = Docs().ActionByTypeOper(33);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->BaseClasses().ClassName(), QLatin1String("TFoKvDocOrdreFab"));
}

} // namespace
