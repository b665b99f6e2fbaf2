// The fixed assets window, headless: the typed-amount rule, the buttons by right, exercise and
// asset, the inventory date, the schedule's text, the take-over lines, and on a real dossier the
// new-asset chain, the depreciation entry, disposals and the cut-off, with every question asked
// through the scripted prompts and the pieces opened through a recorded opener.

#include "accounting/ComptaImmobilisations.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaImmobilisationsFixture.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Expected amounts go through the library's own formatter, so the assertions fix the wording and
// the figures but not the separators or the unit shown around them.
QString ImmoTestMontant(const char *ATexte) {
    return FormaterTexteMontant(QLatin1String(ATexte), 2);
}

TEST(ComptaImmoRegles, TypedAmountsLoseTheirBlanksAndReadACommaAsThePoint) {
    // The no-break space is given as its two UTF-8 bytes, and the literal is cut after them
    // because a hex escape would otherwise swallow the following "500". In "1.234,50" the comma
    // becomes a second point, so the text does not read as a number and yields 0.00.
    const struct {
        const char *saisi, *lu;
    } cas[] = {
        {"1 500,75", "1500.75"},
        {" 1 234 567,5 ", "1234567.50"},
        {"1\xC2\xA0"
         "500",
         "1500.00"},
        {"100000", "100000.00"},
        {"1.234,50", "0.00"},
        {"", "0.00"},
        {"douze", "0.00"},
        {"-250,5", "-250.50"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TMontant::LireSaisie(QString::fromUtf8(c.saisi)).Texte(), QLatin1String(c.lu)) << c.saisi;
    TMontant m;
    // LireSaisie turns an unreadable text into the same 0.00 as a typed zero. Callers that must
    // tell them apart need TryLireSaisie, which refuses "1.234,50" and accepts "0".
    EXPECT_FALSE(TMontant::TryLireSaisie(QStringLiteral("1.234,50"), m));
    EXPECT_TRUE(TMontant::TryLireSaisie(QStringLiteral("0"), m));
}

TEST(ComptaImmoRegles, ButtonsFollowTheRightTheExerciseAndTheAsset) {
    const struct {
        const char *quoi;
        // In order: the right to generate, the exercise closed, an asset focused, its status code,
        // a piece attached. The schedule needs only a focused asset and the piece button only a
        // piece, so neither depends on the right or on the closing. Creating an asset stays
        // possible in a closed exercise, while depreciation and disposal do not.
        TImmoContexte contexte;
        TImmoBoutons attendu; // Nouvelle, Tableau, Dotations, Ceder, Piece
    } cas[] = {
        {"nothing focused", {true, false, false, {}, false}, {true, false, true, false, false}},
        {"an active asset",
         {true, false, true, QStringLiteral("active"), false},
         {true, true, true, true, false}},
        {"a sold asset with its piece",
         {true, false, true, QStringLiteral("cedee"), true},
         {true, true, true, false, true}},
        {"a scrapped asset",
         {true, false, true, QStringLiteral("rebut"), true},
         {true, true, true, false, true}},
        {"closed exercise",
         {true, true, true, QStringLiteral("active"), false},
         {true, true, false, false, false}},
        {"no right", {false, false, true, QStringLiteral("active"), true}, {false, true, false, false, true}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TFrComptaImmobilisations::EtatBoutons(c.contexte), c.attendu) << c.quoi;
    EXPECT_EQ(TFrComptaImmobilisations::CodeStatut(2), QStringLiteral("cedee"));
    // An index outside the filter's list falls back to every status instead of failing.
    EXPECT_EQ(TFrComptaImmobilisations::CodeStatut(7), QStringLiteral("toutes"));
}

TEST(ComptaImmoRegles, InventoryDateFromTheExerciseEnd) {
    const TDateTime aujourdhui = DateTime::EncodeDateTime(2026, 5, 17, 10, 30, 0);
    // Each unreadable part is replaced by today's own: "xxxx-12-31" takes the year 2026 and
    // "2027-ab-30" the month of May. A time after the date is dropped, and a text too short to
    // hold a full date, such as "2026-12-3", gives today without its 10:30.
    const struct {
        const char *fin;
        int annee, mois, jour;
    } cas[] = {
        {"2026-12-31", 2026, 12, 31}, {"2025-12-31 00:00", 2025, 12, 31}, {"xxxx-12-31", 2026, 12, 31},
        {"2027-ab-30", 2027, 5, 30},  {"2026-12-3", 2026, 5, 17},         {"", 2026, 5, 17},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TFrComptaImmobilisations::DateDepuisFinExercice(QLatin1String(c.fin), aujourdhui),
                  DateTime::EncodeDate(c.annee, c.mois, c.jour))
            << c.fin;
}

TEST(ComptaImmoRegles, ScheduleTextAndTakeOverLines) {
    // The 2027 line has no "vnc" on purpose: a missing figure must print as 0.00. Its
    // "comptabilise" is false, so it reads "Prévisionnelle" with no piece number, whereas the 2026
    // line shows its number in brackets.
    const TJsonValue t = ComptaJson::Lire(QStringLiteral(
        R"({"code":"M1","designation":"Presse","compte_immo":"215","compte_amort":"2815","compte_dotation":"681",
            "valeur_acquisition":"100000.00","mode_amort":"lineaire","duree_ans":5,"lignes":[
            {"annee":2026,"base_calcul":"100000.00","taux_applique":"20.00","dotation":"10082.19",
             "cumul_amort":"10082.19","vnc":"89917.81","comptabilise":true,"piece_numero":"IM-26/0001"},
            {"annee":2027,"base_calcul":"100000.00","taux_applique":"20.00","dotation":"20000.00",
             "cumul_amort":"30082.19","comptabilise":false,"piece_numero":""}]})"));
    // The columns use the plain number format, unlike the gross value in the header, which uses
    // the amount format. The widths given to arg below pad on the left, so short figures align to
    // the right.
    const auto nombre = [](const char *ATexte) { return FormaterTexteNombre(QLatin1String(ATexte), 2); };
    const QString attendu =
        QStringLiteral(
            "M1 — Presse\r\nComptes : 215 / 2815 / 681  |  Brut : %1  |  Mode : lineaire (5 ans)\r\n\r\n"
            "Année  |  Base        |  Taux %  |  Dotation    |  Cumul       |  VNC         |  Statut\r\n")
            .arg(ImmoTestMontant("100000.00")) +
        QStringLiteral("2026  |  %1  |  %2  |  %3  |  %4  |  %5  |  Comptabilisée (IM-26/0001)\r\n")
            .arg(nombre("100000.00"), 10)
            .arg(nombre("20.00"), 6)
            .arg(nombre("10082.19"), 10)
            .arg(nombre("10082.19"), 10)
            .arg(nombre("89917.81"), 10) +
        QStringLiteral("2027  |  %1  |  %2  |  %3  |  %4  |  %5  |  Prévisionnelle\r\n")
            .arg(nombre("100000.00"), 10)
            .arg(nombre("20.00"), 6)
            .arg(nombre("20000.00"), 10)
            .arg(nombre("30082.19"), 10)
            .arg(nombre("0.00"), 10);
    EXPECT_EQ(TFrComptaImmobilisations::TexteTableau(t), attendu);
    EXPECT_EQ(nombre("20.00").size(), 5); // the width pads it to six
    // The account follows the side of the result concerned: income types propose 706, and expense
    // types 616.
    EXPECT_EQ(TFrComptaImmobilisations::CompteProposeCutoff(QStringLiteral("PCA")), QStringLiteral("706"));
    EXPECT_EQ(TFrComptaImmobilisations::CompteProposeCutoff(QStringLiteral("FAE")), QStringLiteral("706"));
    EXPECT_EQ(TFrComptaImmobilisations::CompteProposeCutoff(QStringLiteral("FNP")), QStringLiteral("616"));

    // Lines are separated by "|" and fields by ";". A missing fourth field gets the default label,
    // while one present but empty, as in "101;0;5;", stays empty; a fifth is ignored. Blank lines
    // are skipped, so "512;100000;0 | | " counts as one line and falls short of two. Totals are
    // not compared at this stage: the first text passes with 100000.00 against 100000.50.
    const struct {
        const char *texte, *lignes, *avertissement;
    } reprises[] = {
        {"512;100000;0 | 101;0;100 000,50 |",
         R"([{"compte":"512","auxiliaire":"","debit":"100000.00","credit":"0.00","libelle":"Reprise ouverture 512"},)"
         R"({"compte":"101","auxiliaire":"","debit":"0.00","credit":"100000.50","libelle":"Reprise ouverture 101"}])",
         ""},
        {" 512 ; 5;0; Banque ;x | 101;0;5;",
         R"([{"compte":"512","auxiliaire":"","debit":"5.00","credit":"0.00",)"
         R"("libelle":"Banque"},{"compte":"101","auxiliaire":"","debit":"0.00",)"
         R"("credit":"5.00","libelle":""}])",
         ""},
        {"512;100000;0 | 101;100000", "[]", "Format attendu pour chaque ligne : compte;debit;credit;libelle"},
        {"512;100000;0 | | ", "[]", "Indiquez au moins deux lignes de bilan équilibrées."},
    };
    for (const auto &r : reprises) {
        const TImmoReprise lu = TFrComptaImmobilisations::LignesReprise(QString::fromUtf8(r.texte));
        EXPECT_EQ(lu.Avertissement, QString::fromUtf8(r.avertissement)) << r.texte;
        // With a warning only the message matters, so the "[]" of those rows is never compared.
        if (lu.Avertissement.isEmpty()) {
            EXPECT_EQ(lu.Lignes, ComptaJson::Lire(QString::fromUtf8(r.lignes))) << r.texte;
        }
    }
}

// Input boxes answered from a script that also records the proposed texts: a null text keeps
// the proposal, as OK on an untouched box does.
class ImmoInvitesProposees {
public:
    // The handler is global and captures this object's address, so the object must stay in place
    // as long as prompts can be shown. Building a second one replaces the first, which then
    // records nothing more.
    explicit ImmoInvitesProposees(QList<QString> ATextes) : FTextes(std::move(ATextes)) {
        Prompts::SetHandler([this](const TPromptRequest &r) {
            // Requests without an input field are message boxes. They are answered No and left out
            // of the record, so an offer to open a piece is declined.
            if (!r.Input)
                return TPromptResult::No;
            // The proposal is recorded before the script is consulted, so the box that ends the
            // chain with Cancel still appears in the record.
            Proposes << *r.Input;
            if (FTextes.isEmpty())
                return TPromptResult::Cancel;
            const QString t = FTextes.takeFirst();
            // Null and empty differ here: QString() leaves the proposal, whereas an empty but
            // non-null text would clear the box.
            if (!t.isNull())
                *r.Input = t;
            return TPromptResult::OK;
        });
    }
    // Goes back to no handler at all, not to the one that was set before.
    ~ImmoInvitesProposees() { Prompts::SetHandler({}); }
    QStringList Proposes;

private:
    QList<QString> FTextes;
};

class ComptaImmoFenetre : public ComptaImmoDossierTest {
protected:
    void TearDown() override {
        // The windows must be gone before the user information and the dossier they rely on.
        // deleteLater is used because the list also holds the windows' children: deleting one at
        // once would leave dangling pointers in the rest of the loop.
        for (QWidget *w : QApplication::allWidgets())
            if (dynamic_cast<TFoComptaImmobilisations *>(w))
                w->deleteLater();
        // No event loop runs between tests, so the deferred deletions have to be delivered by
        // hand; otherwise the windows would outlive the dossier.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaImmoDossierTest::TearDown();
    }
    // Opens the window through the same form registry and parameters as the application, and
    // answers null when no such window comes back, hence the ASSERT_NE after each call. The frame
    // belongs to its window, which TearDown destroys.
    TFrComptaImmobilisations *Ouvrir(const char *APeriode = POuvert) {
        auto *w = dynamic_cast<TFoComptaImmobilisations *>(Formes().execute(
            FormeClasseOf<TFoComptaImmobilisations>(), RemplirParametresCompta(G(APeriode))));
        if (!w)
            return nullptr;
        TFrComptaImmobilisations *f = w->Immobilisations();
        // The clock is replaced only once the window is open, so the initial inventory date cannot
        // come from it. It serves afterwards, for a cleared date and for codes such as
        // IMMO-20260517-0905.
        f->Horloge = [] { return DateTime::EncodeDateTime(2026, 5, 17, 9, 5, 0); };
        f->OuvreurPiece = [this](QWidget *, const TGUID &APiece, const TGUID &) { FOuvertes << APiece; };
        // Completes the grid's loading, so that row counts and totals read next are final. The
        // tests repeat this call after each action that reloads the register.
        f->view()->TerminerRemplissage();
        return f;
    }
    // Focuses the asset of that code.
    static void Focaliser(TFrComptaImmobilisations *f, const QString &ACode) {
        TGridDataController *dc = f->view()->DataController();
        // The grid must be filled beforehand. With an unknown code the focus stays where it was,
        // and the test goes on with another asset.
        for (int r = 0; r < dc->RecordCount(); ++r)
            if (f->view()->GetValueByColName(QStringLiteral("code"), r).toString() == ACode)
                dc->SetFocusedRecordIndex(r);
        // Called directly so that the buttons reflect the new focus before the test reads or
        // clicks them.
        f->SelectionModifiee();
    }
    // Answers the next input boxes with these texts (OK each).
    static void Taper(TScriptedPrompts &APrompts, const QStringList &ATextes) {
        // Answers and texts are queued separately: a box with an OK but no text left keeps its
        // proposal. The message that closes a chain needs its own Add after this call.
        for (const QString &t : ATextes) {
            APrompts.Add(TPromptResult::OK);
            APrompts.AddText(t);
        }
    }
    int NombreImmos() { return Valeur(QStringLiteral("SELECT count(*) FROM comptaimmobilisations")).toInt(); }
    QList<TGUID> FOuvertes;
};

TEST_F(ComptaImmoFenetre, OpensOnTheExerciseEndAndStatesTheRightAndTheClosing) {
    Immo("M1", "215", "2026-07-01", "100000", 5);
    TScriptedPrompts prompts;
    TFrComptaImmobilisations *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    // The exercise's end wins over the clock, which says 17 May.
    EXPECT_EQ(f->TexteDateInventaire(), QStringLiteral("2026-12-31"));
    EXPECT_EQ(
        f->lbTitre()->text(),
        QStringLiteral("Registre des immobilisations (20x/21x) et travaux d'inventaire — Exercice 2026"));
    // Nothing has been depreciated yet, so the net value equals the gross one and both use %1.
    EXPECT_EQ(
        f->lbSynthese()->text(),
        QStringLiteral("Parc immobilisé actif — Valeur brute : %1  |  Amortissements cumulés : %2  |  VNC "
                       "nette : %1  |  Biens affichés : 1")
            .arg(ImmoTestMontant("100000.00"), ImmoTestMontant("0.00")));
    EXPECT_EQ(f->lbEtat()->text(),
              QStringLiteral("Exercice Exercice 2026 — Date d'inventaire : 31/12/2026."));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
    EXPECT_TRUE(f->btDotations()->isEnabled());
    // The status filter reloads at once; an empty register sums to zero.
    f->cbStatut()->SetItemIndex(2);
    // Index 2 is "cedee", and the only asset is active, so the register comes out empty.
    f->view()->TerminerRemplissage();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_EQ(
        f->lbSynthese()->text(),
        QStringLiteral("Parc immobilisé actif — Valeur brute : %1  |  Amortissements cumulés : %1  |  VNC "
                       "nette : %1  |  Biens affichés : 0")
            .arg(ImmoTestMontant("0.00")));
    // A cleared date is today's.
    f->edDateInventaire()->SetDate(NullDate);
    EXPECT_EQ(f->TexteDateInventaire(), QStringLiteral("2026-05-17"));

    // Without the right to generate, in a closed exercise.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    TFrComptaImmobilisations *lecteur = Ouvrir(PClos);
    ASSERT_NE(lecteur, nullptr);
    EXPECT_TRUE(lecteur->Clos());
    EXPECT_EQ(lecteur->lbEtat()->text(),
              QStringLiteral(
                  "Exercice Exercice 2025 — Date d'inventaire : 31/12/2025. Exercice clos en comptabilité "
                  ": générations d'OD verrouillées. Droit Générer requis pour créer des biens ou générer "
                  "des OD d'inventaire."));
    for (QPushButton *b :
         {lecteur->btNouvelle(), lecteur->btDotations(), lecteur->btCutoff(), lecteur->btReprise()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // A handler reached without its button says why and sends nothing.
    prompts.Add(TPromptResult::OK);
    ExecuterActionCompta([&] { lecteur->GenererDotations(); });
    // One prompt only: the refusal came instead of the confirmation question. The exercise is
    // closed too, but the missing right is the reason given.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Génération comptable non autorisée pour ce groupe."));

    // Without consultation the window does not open.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    EXPECT_THROW(Ouvrir(), Exception);
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(ComptaImmoFenetre, NewAssetChainSendsTheTrimmedValuesOrNothing) {
    TScriptedPrompts prompts;
    TFrComptaImmobilisations *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    // In the order of the seven boxes: code, designation, asset account, date, value, duration,
    // mode. The blanks, the comma and the capital are there to be cleaned up before sending.
    const QStringList saisies = {QStringLiteral(" M2 "),       QStringLiteral(" Presse "),
                                 QStringLiteral(" 2154 "),     QStringLiteral("2026-07-01"),
                                 QStringLiteral("1 500,75"),   QStringLiteral("5"),
                                 QStringLiteral(" Degressif ")};
    // Cancel at each step: nothing sent, nothing said.
    for (int etape = 0; etape < 7; ++etape) {
        Taper(prompts, saisies.mid(0, etape));
        prompts.Add(TPromptResult::Cancel);
        f->btNouvelle()->click();
    }
    EXPECT_EQ(NombreImmos(), 0);
    // Cancelling at box n shows n boxes, so the seven rounds give 1 + 2 + ... + 7 = 28. Any extra
    // message would break the count. Index 27 is therefore the last box of the last round.
    ASSERT_EQ(prompts.Asked().size(), 28);
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Nouvelle immobilisation (1/7)"));
    EXPECT_EQ(prompts.Asked()[27].Caption, QStringLiteral("Nouvelle immobilisation (7/7)"));
    EXPECT_EQ(prompts.Asked()[27].Text, QStringLiteral("Mode d'amortissement (lineaire ou degressif) :"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());

    // A zero value, a zero or unreadable duration: the warning.
    for (const auto &[valeur, duree] :
         {std::pair{"0", "5"}, std::pair{"1.234,50", "5"}, std::pair{"100", "0"}, std::pair{"100", "cinq"}}) {
        // All seven boxes are answered each time, because the check comes after the last one.
        // "1.234,50" is refused here as a zero value.
        QStringList s = saisies;
        s[4] = QLatin1String(valeur);
        s[5] = QLatin1String(duree);
        Taper(prompts, s);
        prompts.Add(TPromptResult::OK);
        f->btNouvelle()->click();
        EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Warning) << valeur << duree;
        EXPECT_EQ(prompts.Asked().last().Text,
                  QStringLiteral("Renseignez un code, une désignation, une valeur > 0 et une durée > 0."));
    }
    EXPECT_EQ(NombreImmos(), 0);

    Taper(prompts, saisies);
    // No answer is scripted after the seventh box: a successful creation shows no message, and one
    // would be caught as unexpected.
    f->btNouvelle()->click();
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
    // The depreciation account is derived from the asset account by inserting an 8 after its first
    // digit: 2154 gives 28154. The 681 and the residual value of 0.00 are not asked for.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT concat_ws('|', code, designation, compte_immo, compte_amort, "
                              "compte_dotation, date_mise_en_service, valeur_acquisition, valeur_residuelle, "
                              "duree_ans, mode_amort) FROM comptaimmobilisations")),
        QStringLiteral("M2|Presse|2154|28154|681|2026-07-01|1500.75|0.00|5|degressif"));
    // The register was refreshed with it.
    f->view()->TerminerRemplissage();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
}

TEST_F(ComptaImmoFenetre, DepreciationEntryDisposalAndScrapping) {
    Immo("M1", "215", "2026-01-01", "100000", 5);
    Immo("M2", "218", "2026-01-01", "10000", 5);
    TScriptedPrompts prompts;
    TFrComptaImmobilisations *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    // The question, then the offer to open the piece.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::Yes);
    f->btDotations()->click();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Générer en brouillon l'OD de dotations aux amortissements "
                             "(681 / 28x) pour l'année 2026 au 31/12/2026 ?"));
    // Both assets entered service on 1 January, so a full year counts: 100000 / 5 + 10000 / 5 =
    // 20000 + 2000 = 22000.
    EXPECT_EQ(
        prompts.Asked()[1].Text,
        QStringLiteral("OD de dotations générée (IM-26/0001) : 2 bien(s), total %1.\r\nVoulez-vous ouvrir la "
                       "pièce pour la vérifier et la valider ?")
            .arg(ImmoTestMontant("22000.00")));
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Information);
    ASSERT_EQ(FOuvertes.size(), 1);
    f->view()->TerminerRemplissage();

    // A price that does not read is refused before anything is sent.
    f->edDateInventaire()->SetDate(DateTime::EncodeDate(2026, 6, 30));
    f->view()->TerminerRemplissage();
    Focaliser(f, QStringLiteral("M1"));
    ASSERT_TRUE(f->btCeder()->isEnabled());
    // A zero price means scrapping, so an unreadable price must not slip through as 0.00. The
    // warning comes straight after the first box; the account is not asked.
    for (const char *prix : {"1.234,50", "-10"}) {
        Taper(prompts, {QLatin1String(prix)});
        prompts.Add(TPromptResult::OK);
        f->btCeder()->click();
        EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Warning) << prix;
    }
    // A sale: the price, the account, the answer's figures.
    Taper(prompts, {QStringLiteral("90 000"), QStringLiteral(" 512 ")});
    prompts.Add(TPromptResult::No);
    f->btCeder()->click();
    // Earlier prompts stay in the record, so the sale's three are counted from the end: price,
    // account, result.
    const QList<TPromptRequest> &a = prompts.Asked();
    EXPECT_EQ(a[a.size() - 3].Text,
              QStringLiteral("Prix de cession HT en DA (laissez 0 pour une mise au rebut) :"));
    EXPECT_EQ(a[a.size() - 2].Caption, QStringLiteral("Cession d'immobilisation (2/2)"));
    // The year's 20000 is already booked, so the sale adds no depreciation: the net value is
    // 100000 - 20000 = 80000, and the gain 90000 - 80000 = 10000.
    EXPECT_EQ(
        a.last().Text,
        QStringLiteral("Sortie d'immobilisation enregistrée (IM-26/0002).\r\nDotation complémentaire : %1 | "
                       "VNC : %2 | Plus/moins-value : %3.\r\nVoulez-vous ouvrir la pièce générée ?")
            .arg(ImmoTestMontant("0.00"), ImmoTestMontant("80000.00"), ImmoTestMontant("10000.00")));
    EXPECT_EQ(FOuvertes.size(), 1);
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT statut || ' ' || prix_cession FROM comptaimmobilisations WHERE code = "
                              "'M1'")),
        QStringLiteral("cedee 90000.00"));
    f->view()->TerminerRemplissage();
    // The reload may have moved the focus, so the asset is selected again. Once sold it can no
    // longer be disposed of, but its piece can be opened.
    Focaliser(f, QStringLiteral("M1"));
    EXPECT_FALSE(f->btCeder()->isEnabled());
    ASSERT_TRUE(f->btPiece()->isEnabled());
    f->btPiece()->click();
    EXPECT_EQ(FOuvertes.size(), 2);

    // A scrapping asks first; No sends nothing, Yes scraps without asking for an account.
    Focaliser(f, QStringLiteral("M2"));
    Taper(prompts, {QStringLiteral("0")});
    prompts.Add(TPromptResult::No);
    f->btCeder()->click();
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Confirmation);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT statut FROM comptaimmobilisations WHERE code = 'M2'")),
              QStringLiteral("active"));
    Taper(prompts, {QStringLiteral("0")});
    // Yes confirms the scrapping, and the No that follows declines to open the piece. An account
    // box in between would upset this order.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::No);
    f->btCeder()->click();
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT statut || ' ' || prix_cession FROM comptaimmobilisations WHERE code = "
                              "'M2'")),
        QStringLiteral("rebut 0.00"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());

    // A server refusal shows as it comes.
    f->view()->TerminerRemplissage();
    // With 2026 booked and both assets out, nothing is left to depreciate. The question is still
    // put first; the refusal only comes from the generation itself.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->btDotations()->click();
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked().last().Text.startsWith(QStringLiteral("Aucune dotation")));
}

TEST_F(ComptaImmoFenetre, CutOffStockVariationAndTakeOver) {
    TScriptedPrompts prompts;
    TFrComptaImmobilisations *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    // "pca": the type upper-cased, 706 proposed, the reversal the next day across the year end.
    prompts.Add(TPromptResult::OK);
    prompts.AddText(QStringLiteral(" pca "));
    // Five boxes but three texts: type, account and amount are typed, while the label and the
    // reversal date keep their proposals. The final Yes opens the closing piece.
    for (int i = 0; i < 4; ++i)
        prompts.Add(TPromptResult::OK);
    prompts.AddText(QStringLiteral("706"));
    prompts.AddText(QStringLiteral("1 500,75"));
    prompts.Add(TPromptResult::Yes);
    QList<QString> proposes;
    f->btCutoff()->click();
    const QList<TPromptRequest> &a = prompts.Asked();
    ASSERT_EQ(a.size(), 6);
    EXPECT_EQ(a[1].Caption, QStringLiteral("Régularisation PCA (2/5)"));
    EXPECT_EQ(a[4].Caption, QStringLiteral("Régularisation PCA (5/5)"));
    EXPECT_EQ(a[5].Text,
              QStringLiteral(
                  "OD PCA (487 <-> 706) créée en brouillon : OD-26/0001 (%1).\r\nExtourne automatique créée "
                  "en N+1 : OD-27/0001.\r\nOuvrir la pièce de clôture ?")
                  .arg(ImmoTestMontant("1500.75")));
    // The reversal falls on the day after the inventory date, 2026-12-31, hence in the next year
    // and under that year's own numbering, OD-27/0001.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(libelle || ' ' || date_comptable, ',' ORDER BY numero) FROM "
                              "comptapieces")),
        QStringLiteral("Régularisation PCA fin d'exercice 2026-12-31,Extourne Régularisation PCA fin "
                       "d'exercice 2027-01-01"));
    EXPECT_EQ(FOuvertes.size(), 1);

    // A zero amount is refused; a cleared reversal date makes no reversal.
    Taper(prompts, {QStringLiteral("FNP"), QStringLiteral("616"), QStringLiteral("0"), QStringLiteral("x"),
                    QStringLiteral("")});
    // Answers the warning, which comes after the fifth box.
    prompts.Add(TPromptResult::OK);
    f->btCutoff()->click();
    EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Le montant doit être strictement positif."));
    Taper(prompts, {QStringLiteral("FNP"), QStringLiteral("616"), QStringLiteral("10"), QStringLiteral("x"),
                    QStringLiteral(" ")});
    prompts.Add(TPromptResult::No);
    f->btCutoff()->click();
    EXPECT_FALSE(prompts.Asked().last().Text.contains(QStringLiteral("Extourne")));
    // Two pieces from the PCA and its reversal, plus one from the FNP without reversal. The
    // refused zero amount left none.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces")), QStringLiteral("3"));

    // The stock variation: a count of 0 is sent as 0.00 (and refused here, the account being empty).
    Taper(prompts, {QStringLiteral("31"), QStringLiteral("0")});
    // The first OK accepts the proposed label in the third box; the second closes the refusal.
    prompts.Add(TPromptResult::OK);
    prompts.Add(TPromptResult::OK);
    f->btVariation()->click();
    EXPECT_EQ(
        prompts.Asked().last().Text,
        QStringLiteral("Stock initial et stock final nuls sur le compte 31 : aucune écriture à passer."));
    Taper(prompts, {QStringLiteral("30"), QStringLiteral("12 000,5"), QStringLiteral("Inventaire")});
    prompts.Add(TPromptResult::No);
    f->btVariation()->click();
    // Number 0003 follows the PCA and FNP pieces, so the refused variation used up no number. The
    // variation is final less initial stock, 12000.50 - 0.00, which is why %2 serves twice.
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral(
                  "OD de variation de stocks créée (OD-26/0003 — compte variation 603).\r\nStock initial : "
                  "%1 | Stock final : %2 | Variation nette : %2.\r\nOuvrir la pièce générée ?")
                  .arg(ImmoTestMontant("0.00"), ImmoTestMontant("12000.50")));

    // The take-over: a format warning, then the lines sent.
    Taper(prompts, {QStringLiteral("512;100 | 101;0;100")});
    prompts.Add(TPromptResult::OK);
    f->btReprise()->click();
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Warning);
    Taper(prompts, {QStringLiteral("512;250;0 | 101;0;250 |")});
    prompts.Add(TPromptResult::No);
    f->btReprise()->click();
    EXPECT_EQ(
        prompts.Asked().last().Text,
        QStringLiteral("Pièce de reprise d'ouverture créée (OD-26/0004) : 2 lignes, total %1.\r\nOuvrir la "
                       "pièce pour la vérifier et la valider ?")
            .arg(ImmoTestMontant("250.00")));
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(e.libelle, ',' ORDER BY e.ordre) FROM comptaecritures e JOIN "
                  "comptapieces p ON p.id = e.piece_id WHERE p.numero = 'OD-26/0004'")),
              QStringLiteral("Reprise ouverture 512,Reprise ouverture 101"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
    // Still the single PCA piece: every later offer was answered No.
    EXPECT_EQ(FOuvertes.size(), 1);
}

TEST_F(ComptaImmoFenetre, InputBoxesProposeByTypeClockAndInventoryDate) {
    TFrComptaImmobilisations *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    {
        // The typed "fae" drives what follows: 706 as the account and FAE in the label. The date
        // proposed is the day after the inventory date.
        ImmoInvitesProposees invites(
            {QStringLiteral("fae"), QString(), QStringLiteral("5"), QString(), QString()});
        f->btCutoff()->click();
        EXPECT_EQ(
            invites.Proposes,
            (QStringList{QStringLiteral("CCA"), QStringLiteral("706"), QStringLiteral("0"),
                         QStringLiteral("Régularisation FAE fin d'exercice"), QStringLiteral("2027-01-01")}));
    }
    // Accrued income debits 418 and credits 706; the reversal carries the same amounts with the
    // sides swapped.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(e.compte || ' ' || e.debit || ' ' || e.credit, ',' ORDER BY "
                              "p.date_comptable, e.ordre) FROM comptaecritures e JOIN comptapieces p ON p.id "
                              "= e.piece_id")),
        QStringLiteral("418 5.00 0.00,706 0.00 5.00,706 5.00 0.00,418 0.00 5.00"));
    {
        // Cancel anywhere stops the chain.
        f->edDateInventaire()->SetDate(NullDate);
        // One text for three chains: the cut-off accepts its type and stops at the account, then
        // each of the other two is cancelled at its first box. That gives four proposals.
        ImmoInvitesProposees invites({QString()});
        f->btCutoff()->click();
        f->btNouvelle()->click();
        f->btVariation()->click();
        EXPECT_EQ(invites.Proposes,
                  (QStringList{QStringLiteral("CCA"), QStringLiteral("616"),
                               QStringLiteral("IMMO-20260517-0905"), QStringLiteral("30")}));
    }
    {
        // Four boxes keep their proposals and the fifth is cancelled, so no asset is created. With
        // the inventory date cleared, the date proposed is the clock's.
        ImmoInvitesProposees invites({QString(), QString(), QString(), QString()});
        f->btNouvelle()->click();
        EXPECT_EQ(invites.Proposes,
                  (QStringList{QStringLiteral("IMMO-20260517-0905"), QString(), QStringLiteral("215"),
                               QStringLiteral("2026-05-17"), QStringLiteral("100000")}));
        // This object takes over the handler from the one above, which is still alive. Cancelling
        // at the fifth box comes before the amount check, so the proposed "0" raises no warning.
        ImmoInvitesProposees cutoff({QString(), QString(), QString(), QString()});
        f->btCutoff()->click();
        EXPECT_EQ(cutoff.Proposes.value(4), QStringLiteral("2026-05-18"));
    }
}

} // namespace
