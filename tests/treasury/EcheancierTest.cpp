// The payment schedule of a document: the instalment arithmetic on tables of cases, then the
// schedule editor over a real dossier, offscreen: what the source owes and the minimum, the
// generation, paying by mode, the save of instalments and of the link inside the document's one
// transaction, and the recovery copy.

#include "treasury/DocEcheancier.h"
#include "treasury/EcheancierCalcul.h"

#include "framework/documents/DocRecovery.h"
#include "kit/Kv7EditMontant.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "tests/framework/DocFrameFixture.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace {

using DateTime::EncodeDate;

// ---- plain values

TModeEcheance ModeEch(const char *id, const char *nom, bool reel) {
    // The label differs from the name, so a test can tell which of the two was copied into an
    // instalment.
    TModeEcheance m;
    m.Id = TextToGuid(QString::fromLatin1(id));
    m.Nom = QString::fromUtf8(nom);
    m.Libelle = m.Nom + QStringLiteral(" (libellé)");
    m.Reel = reel;
    return m;
}

// The sole mode here that is not real: an instalment carrying it is still to be paid.
const TModeEcheance ATerme = ModeEch("{00000000-0000-7000-8000-00000000000a}", "A terme", false);
const TModeEcheance Cheque = ModeEch("{00000000-0000-7000-8000-00000000000b}", "Chèque", true);
const TModeEcheance Virement = ModeEch("{00000000-0000-7000-8000-00000000000c}", "Virement", true);
const TDateTime Premier = EncodeDate(2026, 3, 1);
// Noon on 15 June, since a date is a number of days and 0.5 is half a day. It is fixed, so payment
// dates can be compared exactly.
const TDateTime Serveur = EncodeDate(2026, 6, 15) + 0.5;

TContexteEcheancier ContexteEch() {
    // In order: the deferred mode, the real mode taken by default, and the clock, given as a
    // function so that the tests decide what the server's date is.
    return {ATerme, Cheque, [] { return Serveur; }};
}

// A date of 0 means no date, and an instalment may lack an order number. The paid amount is left
// unset.
TEcheance Ligne(double du, TDateTime date = 0, std::optional<int> nordre = std::nullopt) {
    TEcheance e;
    e.MontantDu = du;
    e.DateEcheance = date;
    e.Nordre = nordre;
    return e;
}

TEST(EcheancierCalcul, GenerationSharesWhatIsLeftInWholeAmounts) {
    struct Cas {
        const char *nom;
        std::vector<TEcheance> avant;
        double du;
        // The total number of rows wanted, counting those already present, not the number to add.
        int nombre;
        std::vector<double> montants; // of the appended rows
        std::vector<TDateTime> dates;
    };
    // What is left is divided by the number of missing rows, cut to whole amounts, and the last
    // row takes the rest: 1000.75 in 3 gives 333.58, cut to 333 twice, then 334.75. With 900
    // scheduled out of 1000 and 5 rows asked, the 100 left makes two rows of 50. With 1100
    // scheduled, the -100 left gives -33, -33 and -34. Dates continue from the last row that has
    // one, not from the latest date: after +10, none, +5, none, the next is +35.
    const Cas cas[] = {
        {"100 000 in 3", {}, 100000, 3, {33333, 33333, 33334}, {Premier + 30, Premier + 60, Premier + 90}},
        {"cents go to the last one",
         {},
         1000.75,
         3,
         {333, 333, 334.75},
         {Premier + 30, Premier + 60, Premier + 90}},
        {"3 rows present, 3 asked: nothing",
         {Ligne(333, Premier + 30, 1), Ligne(333, Premier + 60, 2), Ligne(334, Premier + 90, 3)},
         1000,
         3,
         {},
         {}},
        {"raising to 5 shares only what is left",
         {Ligne(300, Premier + 30, 1), Ligne(300, Premier + 60, 2), Ligne(300, Premier + 90, 3)},
         1000,
         5,
         {50, 50},
         {Premier + 120, Premier + 150}},
        {"raising to 5 when covered gives 0",
         {Ligne(500, Premier + 30, 1), Ligne(500, Premier + 60, 2), Ligne(0, 0, 3)},
         1000,
         5,
         {0, 0},
         {Premier + 90, Premier + 120}},
        {"dates follow the last dated row",
         {Ligne(100, Premier + 10), Ligne(100), Ligne(100, Premier + 5), Ligne(100)},
         1000,
         5,
         {600},
         {Premier + 35}},
        {"under 1 DA: to the cent, ties to even", {}, 0.05, 2, {0.02, 0.03}, {Premier + 30, Premier + 60}},
        {"more scheduled than due",
         {Ligne(1100, Premier, 1)},
         1000,
         4,
         {-33, -33, -34},
         {Premier + 30, Premier + 60, Premier + 90}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<TEcheance> lignes = c.avant;
        // 30 is the number of days between two instalments. Premier is the starting date when no
        // row has one.
        EcheancierCalcul::Generer(lignes, c.du, c.nombre, 30, Premier, ATerme);
        // Fatal on purpose of the indexing below: with fewer rows than expected, reading them
        // would run past the end.
        ASSERT_EQ(lignes.size(), c.avant.size() + c.montants.size());
        // New rows are numbered after the highest number present, not after the row count. Four
        // rows without number count as 0, so the fifth row gets number 1.
        int nordre = 0;
        for (const TEcheance &e : c.avant)
            nordre = std::max(nordre, e.Nordre.value_or(0));
        for (size_t k = 0; k < c.montants.size(); ++k) {
            const TEcheance &e = lignes[c.avant.size() + k];
            EXPECT_DOUBLE_EQ(*e.MontantDu, c.montants[k]) << k;
            EXPECT_DOUBLE_EQ(e.DateEcheance, c.dates[k]) << k;
            EXPECT_EQ(e.Nordre, nordre + int(k) + 1);
            EXPECT_EQ(e.CodeReglement, ATerme.Id);
            EXPECT_EQ(e.CatReglement, ATerme.Nom);
            // Generation writes the mode's name here, whereas choosing a mode by hand writes its
            // label.
            EXPECT_EQ(e.ModeReglement, ATerme.Nom);
            EXPECT_DOUBLE_EQ(*e.MontantPaye, 0);
            EXPECT_EQ(e.DatePaiement, 0);
        }
    }
}

TEST(EcheancierCalcul, RecomputationKeepsTheModeInLineWithThePaidAmount) {
    struct Cas {
        const char *nom;
        double paye;
        TModeEcheance mode;
        TDateTime datePaiement;
        TGUID modeApres;
        TDateTime dateApres;
    };
    const TDateTime payeLe = EncodeDate(2026, 4, 2);
    // The limit is 1. Below it the row goes back to the deferred mode and loses its payment date,
    // yet keeps its 0.50. Above it, a row with no real mode takes the default one, and the
    // server's date if it has none. At exactly 1 the row stays as it is, whichever mode it has.
    const Cas cas[] = {
        {"0.50 paid goes back to the deferred mode", 0.50, Cheque, payeLe, ATerme.Id, 0},
        {"exactly 1 changes nothing", 1, Cheque, payeLe, Cheque.Id, payeLe},
        {"exactly 1 on the deferred mode changes nothing", 1, ATerme, 0, ATerme.Id, 0},
        {"1.01 on the deferred mode takes the default real mode", 1.01, ATerme, 0, Cheque.Id, Serveur},
        {"1.01 without mode takes it too", 1.01, TModeEcheance(), 0, Cheque.Id, Serveur},
        {"a payment date already there stays", 1.01, ATerme, payeLe, Cheque.Id, payeLe},
        {"a real mode stays", 250, Virement, payeLe, Virement.Id, payeLe},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<TEcheance> lignes{Ligne(500, Premier, 1)};
        lignes[0].MontantPaye = c.paye;
        lignes[0].CodeReglement = c.mode.Id;
        lignes[0].CatReglement = c.mode.Nom;
        lignes[0].DatePaiement = c.datePaiement;
        // Works on the rows in place; the checks below read the same vector again.
        EcheancierCalcul::Recalculer(lignes, ContexteEch());
        EXPECT_EQ(lignes[0].CodeReglement, c.modeApres);
        EXPECT_DOUBLE_EQ(lignes[0].DatePaiement, c.dateApres);
        EXPECT_DOUBLE_EQ(*lignes[0].MontantPaye, c.paye) << "the paid amount is never changed";
    }
    // Without a mode at term in the dossier, an unpaid instalment has no mode at all.
    TContexteEcheancier sansTerme = ContexteEch();
    // With an empty deferred mode, going back to it clears both the code and the name, so the
    // cheque of this unpaid row must vanish rather than stay.
    sansTerme.Differe = TModeEcheance();
    std::vector<TEcheance> lignes{Ligne(500, Premier, 1)};
    lignes[0].CodeReglement = Cheque.Id;
    lignes[0].MontantPaye = 0;
    EcheancierCalcul::Recalculer(lignes, sansTerme);
    EXPECT_TRUE(lignes[0].CodeReglement.IsEmpty());
    EXPECT_TRUE(lignes[0].CatReglement.isEmpty());
}

TEST(EcheancierCalcul, ChoosingAModePaysOrUnpays) {
    struct Cas {
        const char *nom;
        TModeEcheance avant;
        double payeAvant;
        TModeEcheance choisi;
        bool change;
        double payeApres;
        TDateTime dateApres;
    };
    const TDateTime payeLe = EncodeDate(2026, 4, 2);
    // On the unpaid row the 400 due becomes the paid amount. On the row with 120 paid, the mode
    // changes but neither the amount nor the date does. The deferred mode resets both to 0.
    const Cas cas[] = {
        {"a real mode on an unpaid row pays what is due", ATerme, 0, Cheque, true, 400, Serveur},
        {"a real mode on a partly paid row keeps the payment", ATerme, 120, Virement, true, 120, payeLe},
        {"the deferred mode empties it", Cheque, 400, ATerme, true, 0, 0},
        {"the row's own mode changes nothing", Cheque, 400, Cheque, false, 400, payeLe},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TEcheance e = Ligne(400, Premier, 1);
        e.CodeReglement = c.avant.Id;
        e.CatReglement = c.avant.Nom;
        e.MontantPaye = c.payeAvant;
        // The date is set even on the unpaid row, so the first case also shows that paying
        // replaces a leftover date with the server's.
        e.DatePaiement = payeLe;
        // The result tells whether the row was changed; choosing the mode it already has returns
        // false and must leave it alone.
        EXPECT_EQ(EcheancierCalcul::ChoisirMode(e, c.choisi, ContexteEch()), c.change);
        EXPECT_DOUBLE_EQ(*e.MontantPaye, c.payeApres);
        EXPECT_DOUBLE_EQ(e.DatePaiement, c.dateApres);
        EXPECT_EQ(e.CodeReglement, c.choisi.Id);
        EXPECT_EQ(e.CatReglement, c.choisi.Nom);
        // The label is written only on a change. The row starts without one, so there is nothing
        // to compare in the unchanged case.
        if (c.change) {
            EXPECT_EQ(e.ModeReglement, c.choisi.Libelle);
        }
    }
}

TEST(EcheancierCalcul, TotalsAndRecoveryRate) {
    struct Cas {
        const char *nom;
        std::vector<std::pair<std::optional<double>, std::optional<double>>> lignes; // due, paid
        double du, paye, reste, taux;
    };
    // With nothing due the rate is 0 rather than a division by zero, even if something was paid,
    // and the remainder may then be negative: 0 - 10 = -10. Otherwise it is a percentage: 250 paid
    // of 1000 gives 25. Missing amounts add nothing to the sums.
    const Cas cas[] = {
        {"nothing due: rate 0", {}, 0, 0, 0, 0},
        {"due 0 with a payment: rate 0", {{0.0, 10.0}}, 0, 10, -10, 0},
        {"a quarter paid", {{600.0, 250.0}, {400.0, 0.0}}, 1000, 250, 750, 25},
        {"nulls count 0", {{std::nullopt, std::nullopt}, {0.1, 0.2}, {0.2, 0.1}}, 0.3, 0.3, 0, 100},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<TEcheance> lignes;
        for (const auto &[du, paye] : c.lignes) {
            TEcheance e;
            e.MontantDu = du;
            e.MontantPaye = paye;
            lignes.push_back(e);
        }
        const TTotauxEcheancier t = EcheancierCalcul::Totaux(lignes);
        // The comparison allows a few units in the last place, which 0.1 + 0.2 against 0.3 needs.
        EXPECT_DOUBLE_EQ(t.Du, c.du);
        EXPECT_DOUBLE_EQ(t.Paye, c.paye);
        EXPECT_DOUBLE_EQ(t.Reste, c.reste);
        EXPECT_DOUBLE_EQ(t.Taux, c.taux);
    }
}

// ---- the editor over a dossier

class Echeanciers : public DocFrameFixture {
protected:
    // Prepares one client, the categories of the schedule (type 19) and of the invoice (type 1),
    // three payment modes, and an unpaid invoice of 1000 from which most tests build their
    // schedule.
    void SetUp() override {
        DocFrameFixture::SetUp();
        // Returning from the base SetUp does not end this one, so a skip or a failure there has to
        // be checked before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The table starts empty because one test counts all its rows after a failed save.
        ExecAdmin("TRUNCATE echeances");
        tiers = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into client (id, typex, codeclient, raisonsociale) "
                                                 "values (:id, 1, 'C001', 'Client Un')"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(tiers);
        q->Execute();
        catEch = Categorie(19);
        Exec("update catfacture set categorie = 'Échéancier' where typex = 19");
        catFacture = Categorie(1);
        // The category's name is given here because the editor shows it as the first label of the
        // source.
        Exec("update catfacture set categorie = 'Facture' where typex = 1");
        terme = Reglement("A terme");
        // The one mode created without the real flag; the editor finds it as its deferred mode.
        cheque = Reglement("Chèque", true);
        // Chèque comes before Espèces by name, which makes it the mode a typed payment takes by
        // default.
        especes = Reglement("Espèces", true);
        source = Source(1000, 0, "FV-7");
    }

    // A sale invoice of the third party dated 1 March, of which `paye` is already paid.
    TGUID Source(double ttc, double paye, const char *numero) {
        // The new invoice owes ttc less paye: 1000 with 250 paid leaves 750 to schedule. The date
        // and time are fixed because a test compares them as displayed.
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into facture (id, typex, codecat_id, codeperiode_id, codecli_id, numfact, "
                           "datefact, ttc, montantpaye) values (:id, 1, :cat, :per, :cli, :num, "
                           "'2026-03-01 10:00', :ttc, :paye)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(catFacture);
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("cli"))->SetAsGuid(tiers);
        q->ParamByName(QStringLiteral("num"))->SetAsString(QString::fromLatin1(numero));
        q->ParamByName(QStringLiteral("ttc"))->SetAsDouble(ttc);
        q->ParamByName(QStringLiteral("paye"))->SetAsDouble(paye);
        q->Execute();
        return id;
    }

    // Opens the stored schedule doc, or a new one when doc is empty; depuis is then the invoice it
    // is made from. An earlier window is destroyed, and with it the frame returned for it.
    TFrDocEcheancier *OuvrirEch(const TGUID &doc = TGUID(), const TGUID &depuis = TGUID()) {
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(catEch);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.SetCodeCli(tiers);
        // A stored schedule is opened without a source here and has to find it through its link in
        // lienfact.
        if (!depuis.IsEmpty()) {
            TInfoDocTransfert t;
            t.Code = depuis;
            p.SetCodefacts(QList<TInfoDocTransfert>{t});
        }
        // Creation lets an exception through when the source owes less than the minimum; the
        // caller then gets no frame at all.
        window = TFoBase::Create<TfoKvDocEchencier>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        auto *f =
            dynamic_cast<TFrDocEcheancier *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
        // The fixed clock is set before the first events run and before a test can pay anything,
        // so no payment takes the real date.
        if (f)
            f->SetDateServeur([] { return Serveur; });
        QCoreApplication::processEvents();
        return f;
    }

    // Types a value into a cell as the user does, through the grid's model.
    static void Saisir(TFrDocEcheancier *f, int record, const char *colonne, const QVariant &v) {
        // The function returns void because the ASSERT macros leave it without a value. Such a
        // failure ends this function but not the test that called it.
        TGridTableView *view = f->view();
        const auto cols = view->VisibleColumns();
        // A grid column is named after its field, with "view" in front.
        TGridColumn *c = view->FindColumn(QStringLiteral("view") + QLatin1String(colonne));
        ASSERT_NE(c, nullptr) << colonne;
        // The model is addressed by the column's place among the visible ones, not by its index in
        // the view.
        const int visible = int(std::find(cols.begin(), cols.end(), c) - cols.begin());
        QAbstractItemModel *m = view->Table()->model();
        // The model has one more column in front of the visible ones, hence the + 1. The record
        // number is turned into a row, as the two may differ. EditRole makes the model treat the
        // value as input.
        ASSERT_TRUE(
            m->setData(m->index(view->DataController()->RecordToRow(record), visible + 1), v, Qt::EditRole));
        QCoreApplication::processEvents();
    }
    // A footer editor's amount; for the header's TTC and MONTANTPAYE, the header field.
    static double Montant(TFrDocEcheancier *f, const char *editeur) {
        // Three sources are tried in turn: the frame's own rate, then an amount editor of that
        // name, and last the header field when no such editor exists.
        if (QLatin1String(editeur) == QLatin1String("TauxRecouvre"))
            return f->TauxRecouvre();
        if (Tkv7EditMontant *m = f->EditeurMontant(editeur))
            return m->Value();
        return f->ModFact()->Facture()->FieldByName(QLatin1String(editeur))->AsFloat();
    }
    int Nombre(const QString &sql) { return Texte(sql).toInt(); }
    QString Lignes(const TGUID &ech) {
        // Gives one text for all instalments of a schedule, deleted ones included, each as
        // number:due:paid:mode:state. The left join keeps rows without a mode, shown as a dash.
        // Sorting by number, then by amount due, makes the text comparable.
        return Texte(
            QStringLiteral("select string_agg(format('%s:%s:%s:%s:%s', nordre, montantdu, montantpaye, "
                           "coalesce(r.modereglement, '-'), case when datesuppression is null then 'live' "
                           "else 'deleted' "
                           "end), ' ' "
                           "order by nordre, montantdu) from echeances e left join reglement r on r.id = "
                           "e.codereglement_id where codefact_id = '%1'")
                .arg(GuidToText(ech)));
    }
    // All prompts shown since the test began, joined in one text, so one comparison checks both
    // their number and their wording.
    QString Poses() const {
        QStringList t;
        for (const TPromptRequest &r : prompts.Asked())
            t << r.Text;
        return t.join(QLatin1Char('|'));
    }

    TGUID tiers, catEch, catFacture, terme, cheque, especes, source;
};

TEST_F(Echeanciers, ANewScheduleShowsWhatTheSourceOwesAndGeneratesItsInstalments) {
    const TGUID partiel = Source(1000, 250, "FV-8");
    TFrDocEcheancier *f = OuvrirEch(TGUID(), partiel);
    ASSERT_NE(f, nullptr);
    // 1000 less the 250 already paid on the invoice.
    EXPECT_DOUBLE_EQ(f->MontantDu(), 750);
    EXPECT_EQ(f->LibelleSource(0), QStringLiteral("Facture"));
    EXPECT_EQ(f->LibelleSource(1), QStringLiteral("FV-8"));
    EXPECT_EQ(f->LibelleSource(2), QStringLiteral("01/03/2026 10:00:00"));
    TKvPgDataSet *e = f->ModFact()->Facture();
    // A new schedule proposes 3 instalments, 30 days apart.
    EXPECT_EQ(e->FieldByName(QStringLiteral("NBECHEANCES"))->AsInteger(), 3);
    EXPECT_EQ(e->FieldByName(QStringLiteral("NBJOURSECH"))->AsInteger(), 30);
    EXPECT_EQ(f->ReglementATerme().Id, terme);
    EXPECT_EQ(f->view()->Columns(6)->Properties().Items,
              (QStringList{QStringLiteral("A terme"), QStringLiteral("Chèque"), QStringLiteral("Espèces")}));

    // Instalments are counted from the document's date, so it is set to 1 March first. Adding 30,
    // 60 and 90 days gives 31 March, 30 April and 30 May.
    e->Edit();
    e->FieldByName(QStringLiteral("DATEFACT"))->SetAsDateTime(Premier);
    f->btGenererClick();
    QCoreApplication::processEvents();
    const std::vector<TEcheance> l = f->LireEcheances();
    ASSERT_EQ(l.size(), 3u);
    const double dus[] = {250, 250, 250};
    const TDateTime dates[] = {EncodeDate(2026, 3, 31), EncodeDate(2026, 4, 30), EncodeDate(2026, 5, 30)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(*l[size_t(i)].MontantDu, dus[i]);
        EXPECT_DOUBLE_EQ(l[size_t(i)].DateEcheance, dates[i]);
        EXPECT_EQ(l[size_t(i)].CodeReglement, terme);
        EXPECT_EQ(l[size_t(i)].Nordre, i + 1);
    }
    EXPECT_TRUE(f->ModifiedByUser());
    // The header's total is the sum of the instalments, 3 times 250, and nothing has been paid
    // yet.
    EXPECT_DOUBLE_EQ(Montant(f, "TTC"), 750);
    EXPECT_DOUBLE_EQ(Montant(f, "ResteApayer"), 750);
    EXPECT_DOUBLE_EQ(Montant(f, "TauxRecouvre"), 0);
    // Three rows are asked for and three are there, so the second click finds none missing.
    f->btGenererClick();
    EXPECT_EQ(f->LireEcheances().size(), 3u) << "generating again adds nothing";
}

TEST_F(Echeanciers, TheMinimumIsCheckedOnlyForANewSchedule) {
    Exec("update catfacture set minecheance = 500 where typex = 19");
    // 1000 less 600 leaves 400, under the minimum of 500 just set.
    const TGUID peu = Source(1000, 600, "FV-9");
    // The refusal comes out of the opening itself, so the whole call sits in the try.
    try {
        OuvrirEch(TGUID(), peu);
        ADD_FAILURE() << "a new schedule under the minimum opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le Montant dû (400.00) est insuffisant pour créer un échéancier\r"
                                 "le montant minimal est de 500.00"));
    }
    // A stored schedule of a source paid since then still opens.
    const TGUID ech = Document(catEch, 19, false, "ECH-1");
    // The link's copie side is the invoice and its colle side the schedule; the editor reads it to
    // find the source and what it owes.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:copie, :colle)"),
        true);
    q->ParamByName(QStringLiteral("copie"))->SetAsGuid(peu);
    q->ParamByName(QStringLiteral("colle"))->SetAsGuid(ech);
    q->Execute();
    TFrDocEcheancier *f = OuvrirEch(ech);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CodeFactCopie(), peu);
    EXPECT_DOUBLE_EQ(f->MontantDu(), 400);
}

TEST_F(Echeanciers, PayingByModeAndTypingPartialPayments) {
    TFrDocEcheancier *f = OuvrirEch(TGUID(), source);
    ASSERT_NE(f, nullptr);
    // The 1000 due becomes 333, 333 and 334, the amounts the checks below rely on.
    f->btGenererClick();
    QCoreApplication::processEvents();
    // A real mode on an unpaid instalment pays it at the server's date.
    Saisir(f, 0, "CATREGLEMENT", QStringLiteral("Chèque"));
    std::vector<TEcheance> l = f->LireEcheances();
    EXPECT_DOUBLE_EQ(*l[0].MontantPaye, 333);
    EXPECT_DOUBLE_EQ(l[0].DatePaiement, Serveur);
    EXPECT_EQ(l[0].CodeReglement, cheque);
    EXPECT_EQ(l[0].ModeReglement, QStringLiteral("Chèque"));
    EXPECT_DOUBLE_EQ(Montant(f, "MONTANTPAYE"), 333);
    // 333 paid out of 1000 due.
    EXPECT_DOUBLE_EQ(Montant(f, "TauxRecouvre"), 33.3);
    // A name that matches no mode changes nothing.
    Saisir(f, 0, "CATREGLEMENT", QStringLiteral("Troc"));
    l = f->LireEcheances();
    EXPECT_EQ(l[0].CodeReglement, cheque);
    EXPECT_EQ(l[0].CatReglement, QStringLiteral("Chèque"));
    EXPECT_DOUBLE_EQ(*l[0].MontantPaye, 333);
    // The deferred mode empties the payment.
    Saisir(f, 0, "CATREGLEMENT", QStringLiteral("A terme"));
    l = f->LireEcheances();
    EXPECT_DOUBLE_EQ(*l[0].MontantPaye, 0);
    EXPECT_EQ(l[0].DatePaiement, 0);
    // A partial payment typed on a deferred instalment takes the first real mode by name.
    Saisir(f, 1, "MONTANTPAYE", 100.0);
    l = f->LireEcheances();
    EXPECT_EQ(l[1].CodeReglement, cheque);
    EXPECT_DOUBLE_EQ(l[1].DatePaiement, Serveur);
    EXPECT_DOUBLE_EQ(Montant(f, "ResteApayer"), 900);
    EXPECT_DOUBLE_EQ(Montant(f, "TauxRecouvre"), 10);
    // Correcting the payment to less than 1 undoes the mode chosen automatically a moment ago.
    Saisir(f, 1, "MONTANTPAYE", 0.5);
    EXPECT_EQ(f->LireEcheances()[1].CodeReglement, terme) << "under 1 goes back to the deferred mode";
}

TEST_F(Echeanciers, SavingWritesTheInstalmentsAndTheLinkOnce) {
    TFrDocEcheancier *f = OuvrirEch(TGUID(), source);
    ASSERT_NE(f, nullptr);
    f->btGenererClick();
    QCoreApplication::processEvents();
    // The number of the third row is emptied before saving; the save is expected to write 3, its
    // position, in its place.
    Saisir(f, 2, "NORDRE", QVariant());
    // Choosing a real mode pays the first instalment in full, 333.
    Saisir(f, 0, "CATREGLEMENT", QStringLiteral("Espèces"));
    ASSERT_TRUE(f->SaveAndReload());
    QCoreApplication::processEvents();
    // The document had no id before the save; it is read back from the parameters, which carry the
    // new one.
    const TGUID ech = f->InfoParams()->Id();
    ASSERT_FALSE(ech.IsEmpty());
    EXPECT_EQ(Lignes(ech), QStringLiteral("1:333.00:333.00:Espèces:live 2:333.00:0.00:A terme:live "
                                          "3:334.00:0.00:A terme:live"))
        << "an empty order number is the row's position";
    for (const TEcheance &e : f->LireEcheances())
        EXPECT_FALSE(e.Id.IsEmpty()) << "new rows get their ids back";
    // The schedule's header stores the sum of its instalments and what was paid on them. The cast
    // fixes two decimals for the comparison.
    EXPECT_EQ(
        Texte(QStringLiteral("select ttc::numeric(18,2) || '/' || montantpaye::numeric(18,2) from facture "
                             "where id = '%1'")
                  .arg(GuidToText(ech))),
        QStringLiteral("1000.00/333.00"));

    // A row removed (with confirmation) is soft-deleted; the link is never written twice.
    prompts.Add(TPromptResult::Yes);
    f->view()->SetFocusedRecordIndex(1);
    // Button 8 removes the focused record, here the second instalment.
    f->view()->ClickNavigatorButton(8);
    EXPECT_EQ(f->LireEcheances().size(), 2u);
    QCoreApplication::processEvents();
    // 333 + 334, before anything is saved.
    EXPECT_DOUBLE_EQ(Montant(f, "TTC"), 667) << "the totals follow at once";
    ASSERT_TRUE(f->SaveAndReload());
    // The removed row stays in the table with a deletion date, and the others keep their numbers 1
    // and 3 instead of being renumbered.
    EXPECT_EQ(Lignes(ech), QStringLiteral("1:333.00:333.00:Espèces:live 2:333.00:0.00:A terme:deleted "
                                          "3:334.00:0.00:A terme:live"));
    // Two saves have run by now; the second must recognise the link the first one wrote.
    EXPECT_EQ(Nombre(QStringLiteral("select count(*) from lienfact where codefactcopie_id = '%1' and "
                                    "codefactcolle_id = '%2' and datesuppression is null")
                         .arg(GuidToText(source), GuidToText(ech))),
              1);
    // A single prompt in the whole test: neither save asked anything.
    EXPECT_EQ(Poses(), QStringLiteral("Supprimer l'enregistrement ?"));

    // Opened again, it shows what was saved.
    TFrDocEcheancier *g = OuvrirEch(ech);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->LireEcheances().size(), 2u);
    EXPECT_EQ(g->CodeFactCopie(), source);
    // Deleted rows count neither in the amount due nor in the rate: 333 of 667, about 49.93.
    EXPECT_DOUBLE_EQ(Montant(g, "TauxRecouvre"), 333.0 / 667.0 * 100.0);
}

TEST_F(Echeanciers, AFailingSaveLeavesNothingBehind) {
    TFrDocEcheancier *f = OuvrirEch(TGUID(), source);
    ASSERT_NE(f, nullptr);
    f->btGenererClick();
    QCoreApplication::processEvents();
    // The third instalment is refused by the server, after the header and two rows went in.
    ExecAdmin("create function essai_refus() returns trigger language plpgsql as $$ begin "
              "if new.nordre = 3 then raise exception 'refus essai'; end if; return new; end $$");
    ExecAdmin(
        "create trigger essai_refus before insert on echeances for each row execute function essai_refus()");
    try {
        // UpdateDoc is called directly, and the server's error must reach the caller as an
        // exception.
        f->UpdateDoc();
        ADD_FAILURE() << "saved";
    } catch (const std::exception &e) {
        EXPECT_TRUE(MessageException(e).contains(QStringLiteral("refus essai")))
            << MessageException(e).toStdString();
    }
    // Header, instalments and link are written in one transaction, so the error on the third row
    // has to take back all of them. Counting whole tables would show a remnant under any id.
    EXPECT_EQ(Nombre(QStringLiteral("select count(*) from facture where typex = 19")), 0);
    EXPECT_EQ(Nombre(QStringLiteral("select count(*) from echeances")), 0);
    EXPECT_EQ(Nombre(QStringLiteral("select count(*) from lienfact")), 0);
    // The rollback concerns the database alone: the rows stay in the grid and the document still
    // counts as modified, so the user can try again.
    EXPECT_EQ(f->LireEcheances().size(), 3u) << "the input stays";
    EXPECT_TRUE(f->ModifiedByUser());
}

TEST_F(Echeanciers, TheGridTravelsInTheRecoveryCopy) {
    TFrDocEcheancier *f = OuvrirEch(TGUID(), source);
    ASSERT_NE(f, nullptr);
    f->btGenererClick();
    QCoreApplication::processEvents();
    // The partial payment also sets a mode and a date, and the next line empties an order number,
    // so the copy has to carry filled and missing values alike.
    Saisir(f, 1, "MONTANTPAYE", 120.0);
    Saisir(f, 2, "NORDRE", QVariant());
    TJsonValue sections = TJsonValue::object();
    // Adds the grid to the given object as an array named echeances, one element per row.
    f->EcrireSaisie(sections);
    ASSERT_TRUE(sections["echeances"].is_array());
    EXPECT_EQ(sections["echeances"].size(), 3u);
    // Read now, because opening the second schedule destroys f.
    const std::vector<TEcheance> avant = f->LireEcheances();

    TFrDocEcheancier *g = OuvrirEch(TGUID(), source);
    ASSERT_NE(g, nullptr);
    // The new schedule has not generated any rows, so those found afterwards come from the copy.
    g->LireSaisie(sections);
    const std::vector<TEcheance> apres = g->LireEcheances();
    ASSERT_EQ(apres.size(), avant.size());
    for (size_t i = 0; i < avant.size(); ++i) {
        SCOPED_TRACE(i);
        // Dates and amounts are compared exactly, without the tolerance used elsewhere: the copy
        // must not round them.
        EXPECT_EQ(apres[i].DateEcheance, avant[i].DateEcheance);
        EXPECT_EQ(apres[i].DatePaiement, avant[i].DatePaiement);
        EXPECT_EQ(apres[i].MontantDu, avant[i].MontantDu);
        EXPECT_EQ(apres[i].MontantPaye, avant[i].MontantPaye);
        EXPECT_EQ(apres[i].CodeReglement, avant[i].CodeReglement);
        EXPECT_EQ(apres[i].CatReglement, avant[i].CatReglement);
        EXPECT_EQ(apres[i].Nordre, avant[i].Nordre);
    }
    // 1000 less the 120 typed before the copy, which shows that the totals are computed again
    // after reading.
    EXPECT_DOUBLE_EQ(Montant(g, "ResteApayer"), 880);
}

} // namespace

namespace {

TEST_F(Echeanciers, ALockedScheduleTakesNoChange) {
    // The third argument, false in the test of the minimum, is true here and makes the document
    // open read-only, as checked below.
    const TGUID ech = Document(catEch, 19, true, "ECH-9");
    // The instalment is found through the document's number. Its paid amount and mode are not
    // given.
    Exec("insert into echeances (codefact_id, nordre, dateecheance, montantdu) "
         "select id, 1, '2026-04-01', 500 from facture where numfact = 'ECH-9'");
    TFrDocEcheancier *f = OuvrirEch(ech);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Getreadonly());
    EXPECT_FALSE(f->findChild<QPushButton *>(QStringLiteral("btGenerer"))->isEnabled());
    // Calls the handler directly, past the disabled button, so the handler itself has to refuse.
    f->btGenererClick();
    f->view()->SetFocusedRecordIndex(0);
    // The same button that removes a row in the saving test; here it must do nothing.
    f->view()->ClickNavigatorButton(8);
    f->view()->ClickNavigatorButton(7);
    EXPECT_EQ(f->LireEcheances().size(), 1u);
    // The removal is refused before the confirmation is asked, so no answer was queued.
    EXPECT_TRUE(prompts.Asked().isEmpty()) << Poses().toStdString();
}

} // namespace
