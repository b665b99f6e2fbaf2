// The payroll printouts over a real dossier: the pay slips read from paie_bulletin (their
// computed texts, one group and one page per slip, zeros hidden in the lines only), the employee's
// documents read from rh_document_salarie (the readers of its JSON, the four layouts and their
// refusals) and the staff register read from rh_registre_personnel.

#include "payroll/printouts/BulletinPaie.h"
#include "payroll/printouts/DocumentsRH.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PrintGrid.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDate>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace {

// Both spellings used here go through it: braced upper case, as in the array literal test, and the
// bare lower case of the constants below.
TGUID ImpG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// Fixed ids let SetUp insert the rows and the tests address them without reading anything back.
// SetUp inserts neither ImpSansEmployeur nor its movements: the register test adds them itself.
const char *const ImpEmployeur = "0190c31c-0000-7000-8050-000000000001";
const char *const ImpCategorie = "0190c31c-0000-7000-8051-000000000001";
const char *const ImpSalarie = "0190c31c-0000-7000-8052-000000000001";
const char *const ImpSorti = "0190c31c-0000-7000-8052-000000000002";
const char *const ImpSansEmployeur = "0190c31c-0000-7000-8052-000000000003";
const char *const ImpModeVirement = "0190c31c-0000-7000-8053-000000000001";

// A number as SQL reads it, to the centime.
QString ImpN(double AValeur) {
    // QString::number writes a decimal point whatever the locale, so the result can stand unquoted
    // in a statement: 72727.27 gives 72727.27, and 9 gives 9.00.
    return QString::number(AValeur, 'f', 2);
}

// The lines are filled by position, so the order of these fields is part of every slip in the
// tests. {"CNAS", 0, 80000, 9, 0, 7200, 20800} reads as base 80000, rate 9, no gain, 7200 withheld
// and 20800 on the employer's side.
struct TImpLigne {
    const char *code;
    double nombre, base, taux, gain, retenue, patronal;
};

// The texts of the pages as they read: one line per height on the page, the texts of a line
// from left to right, separated by ";".
QString ImpTexte(const TRptPreparedPages &APages) {
    QString r;
    for (const TRptPreparedPage &page : APages) {
        // The key is the top of the box in hundredths, rounded. Texts whose heights differ only by
        // floating-point noise share a line, and the ordered map then yields the lines from top to
        // bottom.
        std::map<long long, std::vector<const TRptPrimitive *>> lignes;
        for (const TRptPrimitive &p : page.Items)
            if (p.K == TRptPrimitive::TextKind)
                lignes[std::llround(p.Box.top() * 100)].push_back(&p);
        // The pointers refer to the items of APages, which nothing changes during the loop. The
        // stable sort keeps the page's own order for two texts that start at the same left edge.
        for (auto &[top, textes] : lignes) {
            std::stable_sort(
                textes.begin(), textes.end(),
                [](const TRptPrimitive *a, const TRptPrimitive *b) { return a->Box.left() < b->Box.left(); });
            QStringList l;
            for (const TRptPrimitive *t : textes)
                l << t->Text;
            // An empty text still takes its place between two separators, so a blank cell shows as
            // ";;". The closing line break lets a test match a row up to its last cell.
            r += l.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        }
    }
    return r;
}

// Every printed text of a page, in order.
QStringList ImpTextes(const TRptPreparedPage &APage) {
    // Unlike ImpTexte, nothing is sorted or joined: each text stays a separate entry, so
    // contains() on the result compares whole texts and not fragments.
    QStringList r;
    for (const TRptPrimitive &p : APage.Items)
        if (p.K == TRptPrimitive::TextKind)
            r << p.Text;
    return r;
}

// Gives the first item of that name, or null when the page has none. The pointer leads into APage
// itself, so the page must outlive it. A name that recurs on each line, such as Ligne_gain, needs
// a loop over the items instead.
const TRptPrimitive *ImpObjet(const TRptPreparedPage &APage, const QString &AName) {
    for (const TRptPrimitive &p : APage.Items)
        if (p.Object == AName)
            return &p;
    return nullptr;
}

class ImpressionsPaie : public PgDossierTest {
protected:
    // The base fixture goes first because it may skip the test or fail. In either case nothing
    // below may run, since it all relies on the dossier being open.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The current preview hook is kept aside, then replaced by one that records the pages and
        // the title. The printing functions can thus run without a window, and a test sees exactly
        // what would have been shown.
        FApercu = ApercuRapport();
        ApercuRapport() = [this](const TRptPreparedPages &APages, const QString &ATitle, QWidget *) {
            Apercus.push_back(APages);
            Titres << ATitle;
        };
        // Each test starts from the same rows, whatever the one before left behind. HADDAD has
        // three successive contracts, the last still open; BENALI has one, ended on 2024-10-31.
        // The tests on current post, departure and numbering all depend on these dates.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE employe, mvtemploye, employeur, catpersonel, facture, listfacture, paie_pret "
                "CASCADE;"
                "DELETE FROM client WHERE typex = 7; DELETE FROM catclient WHERE typex = 7;"
                "DELETE FROM article_paie; DELETE FROM reglement WHERE id = '%5';"
                "INSERT INTO employeur (id, raisonsociale, adresse, noadherent, matfiscal, regcom, artimpos, "
                "conge_debut_mois, conge_debut_jour) VALUES ('%1', 'SARL ATLAS', '12 rue Didouche, Alger', "
                "'1600123', '000116001234567', '16/00-1234567B09', '16010123456', 1, 1);"
                "INSERT INTO catpersonel (id, categorie, nbhrtrav, jrscongemois) VALUES ('%2', 'CADRES', 8, "
                "2.5);"
                "INSERT INTO catclient (categorie, typex, fmtcode) VALUES ('Personnel', 7, 'SAL###');"
                "INSERT INTO employe (id, codemploy_id, matricule, nom, prenom, noss, rib, etatcivil, "
                "nbrenfant, "
                "datenais, lieunais, adresse, sexe, nationalite) VALUES "
                "('%3', '%1', 'M001', 'HADDAD', 'Samia', '851234567890', '00799999000123456789', 'M', 2, "
                "'1985-04-12', 'Blida', 'Cité 5 juillet, Alger', 'F', 'Algérienne'),"
                "('%4', '%1', 'M002', 'BENALI', 'Karim', '901234567891', NULL, 'C', 0, '1990-01-02', 'Oran', "
                "NULL, 'M', 'Algérienne');"
                "INSERT INTO reglement (id, modereglement, libelle) VALUES ('%5', 'VIR', 'Virement');"
                "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, qualite, "
                "typecontrat, "
                "salaire, motif) VALUES "
                "('%3', '%2', '2020-03-01', '2022-12-31', 'Comptable', 'CDD', 50000, NULL),"
                "('%3', '%2', '2023-01-01', '2024-06-30', 'Comptable principale', 'CDI', 60000, NULL),"
                "('%3', '%2', '2024-07-01', NULL, 'Chef comptable', 'CDI', 80000, NULL),"
                "('%4', '%2', '2021-05-01', '2024-10-31', 'Magasinier', 'CDD', 40000, 'Fin de contrat')")
                .arg(QLatin1String(ImpEmployeur), QLatin1String(ImpCategorie), QLatin1String(ImpSalarie),
                     QLatin1String(ImpSorti), QLatin1String(ImpModeVirement)));
        // the pay items: base salary, bonus, the two statutory deductions
        for (const auto &[code, libelle, nature, declar] :
             {std::tuple{"SB", "Salaire de base", 1, ""}, std::tuple{"PRI", "Prime de rendement", 1, ""},
              std::tuple{"CNAS", "Retenue CNAS 9 %", 2, "CNAS"}, std::tuple{"IRG", "Retenue IRG", 2, "IRG"}})
            // the previous test's items of the same codes give way (a live code is unique)
            Exec(QStringLiteral(
                     "DELETE FROM article_paie WHERE code = '%1';"
                     "UPDATE article SET datesuppression = now() WHERE typex = 13 AND codearticle = '%1' "
                     "AND datesuppression IS NULL;"
                     "WITH a AS (INSERT INTO article (codearticle, designation, typex) "
                     "VALUES ('%1', '%2', 13) RETURNING id) "
                     "INSERT INTO article_paie (article_id, code, nature, type_declar, ordre) "
                     "SELECT id, '%1', %3, '%4', %3 FROM a")
                     .arg(QLatin1String(code), QString::fromUtf8(libelle))
                     .arg(nature)
                     .arg(QLatin1String(declar)));
    }
    // The original functions come back first, while the base fixture is still up. The hook must be
    // put back too, because the recording one captures this object, which is destroyed after the
    // test.
    void TearDown() override {
        Annuler();
        ApercuRapport() = FApercu;
        PgDossierTest::TearDown();
    }

    // Runs on the test's own connection, unlike ExecAdmin, which the fixture keeps for the reset
    // and for replacing functions. One call may hold several statements.
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }

    // A computed slip of the employee for the month ("2025-02-01"): the document, its payroll
    // header with the totals and its lines (nothing computed when there are none).
    TGUID Fiche(const char *AEmploye, const char *AMois, bool AVerrou,
                std::initializer_list<TImpLigne> ALignes, double ANet = 0) {
        const TGUID id = TGUID::New();
        // The header totals are summed from the lines so that both always agree. For the January
        // lines: gross 80000, deductions 7200 + 11500 = 18700, employer's share 20800, hence a net
        // of 61300.
        double brut = 0, retenues = 0, patronal = 0;
        for (const TImpLigne &l : ALignes) {
            brut += l.gain;
            retenues += l.retenue;
            patronal += l.patronal;
        }
        // The first arg() fills %1 to %5 at once, the next takes the four lowest markers left, %6
        // to %9, and the last fills %10, so the order of the calls matters. Days and hours are
        // always 22 and 176, whatever the lines say. ANet at 0 means gross less deductions.
        Exec(QStringLiteral(
                 "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, verrou) "
                 "SELECT '%1', 20, %2, 'BP-' || to_char(DATE '%3', 'YYYYMM') || '-' || e.matricule, "
                 "DATE '%3', e.codecli_id, %4 FROM employe e WHERE e.id = '%5';"
                 "INSERT INTO facture_paie (facture_id, periode, employe_id, employeur_id, brut, cotisable, "
                 "imposable, retenues, net, patronal, jours_travailles, heures, datecalcul) "
                 "SELECT '%1', DATE '%3', '%5', codemploy_id, %6, %6, %6 - %7, %7, %8, %9, 22, 176, %10 "
                 "FROM employe WHERE id = '%5'")
                 .arg(GuidToText(id), QStringLiteral("paie_categorie_fiche()"), QLatin1String(AMois),
                      AVerrou ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(AEmploye))
                 .arg(ImpN(brut), ImpN(retenues), ImpN(ANet ? ANet : brut - retenues), ImpN(patronal))
                 .arg(ALignes.size() ? QStringLiteral("now()") : QStringLiteral("NULL")));
        // Numbering starts at 1, because the counter is incremented before use, and follows the
        // order of ALignes. The slip's rows are later expected in that same order.
        int ordre = 0;
        // The deduction fills %7 and the gain %8, although the statement names the gain first. A
        // line counts as nature 2 only when its deduction is above zero, so the empty bonus stays
        // nature 1. The item is looked up by code: a code absent from article_paie inserts no line
        // and raises no error.
        for (const TImpLigne &l : ALignes)
            Exec(QStringLiteral(
                     "WITH l AS (INSERT INTO listfacture (typex, codefact_id, codeart_id, libelle, nordre) "
                     "SELECT 20, '%1', a.id, a.designation, %2 FROM article a "
                     "JOIN article_paie ap ON ap.article_id = a.id WHERE ap.code = '%3' RETURNING id) "
                     "INSERT INTO listfacture_paie (listfacture_id, nature, nombre, base, taux, gain, "
                     "retenue, patronal) SELECT l.id, CASE WHEN %7 > 0 THEN 2 ELSE 1 END, %4, %5, %6, "
                     "%8, %7, %9 FROM l")
                     .arg(GuidToText(id))
                     .arg(++ordre)
                     .arg(QLatin1String(l.code))
                     .arg(ImpN(l.nombre), ImpN(l.base), ImpN(l.taux), ImpN(l.retenue), ImpN(l.gain),
                          ImpN(l.patronal)));
        return id;
    }

    // A payroll payment (or advance) of the employee, imputed on the slip when one is given.
    void Reglement(const char *AEmploye, const char *ADate, double AMontant, bool AAcompte,
                   const std::optional<TGUID> &AFiche, double AImpute = 0) {
        // The same id serves the document, its payroll row and the imputation, so it is drawn here
        // and not left to the database.
        const TGUID id = TGUID::New();
        // The amount is stored on the document; the acompte flag alone tells an advance from a
        // salary payment. The client comes from the employee's row, so an unknown employee would
        // insert no document.
        Exec(QStringLiteral(
                 "INSERT INTO facture (id, typex, datefact, codecli_id, codereglement_id, ttc) "
                 "SELECT '%1', 16, DATE '%2', codecli_id, '%3', %4 FROM employe WHERE id = '%5';"
                 "INSERT INTO paie_reglement (facture_id, employe_id, acompte) VALUES ('%1', '%5', %6)")
                 .arg(GuidToText(id), QLatin1String(ADate), QLatin1String(ImpModeVirement))
                 .arg(ImpN(AMontant))
                 .arg(QLatin1String(AEmploye), AAcompte ? QStringLiteral("true") : QStringLiteral("false")));
        // Without a slip the payment stays unattached, which is how the final settlement test
        // obtains an advance still to be deducted. AImpute at 0 means the whole amount is imputed.
        if (AFiche)
            Exec(QStringLiteral(
                     "INSERT INTO paie_imputation (reglement_id, fiche_id, montant) VALUES ('%1', '%2', %3)")
                     .arg(GuidToText(id), GuidToText(*AFiche))
                     .arg(ImpN(AImpute ? AImpute : AMontant)));
    }

    // Replaces a dossier function for the rest of the test (the fixture's transaction is rolled
    // back at its end): answers the cases the real function never gives.
    // The dossier's owner replaces the printouts' functions (ASql) until Annuler puts back the
    // originals, read before the first replacement.
    void Remplacer(const QString &ASql) {
        // The originals are read only while the list is empty. A second replacement in the same
        // test would otherwise save the first replacement as if it were the original. All three
        // functions are saved, whichever one ASql changes.
        if (FOrigines.isEmpty()) {
            auto admin = ConnectAdmin();
            for (const char *signature : {"paie_bulletin(uuid[])", "rh_document_salarie(uuid, date)",
                                          "rh_registre_personnel(jsonb)"}) {
                // The cast to regprocedure resolves the exact signature and raises an error when
                // no such function exists, so a changed parameter list shows up here and not at
                // restore time.
                auto q = TKvPgSql::CreateRead(admin.get(),
                                              QStringLiteral("SELECT pg_get_functiondef('%1'::regprocedure)")
                                                  .arg(QLatin1String(signature)));
                q->Execute();
                // The DROP comes first because PostgreSQL does not let CREATE OR REPLACE change a
                // function's return type, and some replacements return other columns. Both values
                // go through a single arg() call, so a marker such as %1 inside a function's body
                // is left untouched.
                FOrigines << QStringLiteral("DROP FUNCTION IF EXISTS %1; %2")
                                 .arg(QLatin1String(signature), q->AsString(0));
            }
        }
        ExecAdmin(ASql);
    }
    // The list is emptied before the statements run. A second call, such as TearDown's after the
    // test's own, therefore does nothing, and a later Remplacer reads the originals afresh.
    void Annuler() {
        for (const QString &origine : std::exchange(FOrigines, {}))
            ExecAdmin(origine);
    }

    // One entry for each print that reached the preview, in call order, with its title at the same
    // index in Titres. An empty vector is the proof that a refused print showed nothing.
    std::vector<TRptPreparedPages> Apercus;
    QStringList Titres;

private:
    // The hook that was in place before SetUp, put back by TearDown.
    TApercuRapport FApercu;
    // The statements that restore the functions; empty means that no replacement is in force.
    QStringList FOrigines;
};

// The list is static because an initializer_list only refers to its array: returned from a plain
// local, it would point to dead storage. The figures hold together: 9 % of 80000 is 7200, the IRG
// base is 80000 - 7200 = 72800, and the net is 72800 - 11500 = 61300. The zero bonus is there for
// the hidden zeros.
std::initializer_list<TImpLigne> ImpLignesJanvier() {
    static const std::initializer_list<TImpLigne> l{{"SB", 22, 80000, 0, 80000, 0, 0},
                                                    {"PRI", 0, 0, 0, 0, 0, 0},
                                                    {"CNAS", 0, 80000, 9, 0, 7200, 20800},
                                                    {"IRG", 0, 72800, 0, 0, 11500, 0}};
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The array literal and the JSON readers

TEST(ImpressionsPaieLecteurs, GuidListsBecomeAnArrayLiteralOfLowerCaseIds) {
    const TGUID a = ImpG("{0190C31C-0000-7000-8052-00000000000A}"), b = ImpG(ImpSalarie);
    // An empty list must still be a valid PostgreSQL array, hence the bare braces and not an empty
    // text.
    EXPECT_EQ(GuidsEnTableauPg({}), QStringLiteral("{}"));
    EXPECT_EQ(GuidsEnTableauPg({a}), QStringLiteral("{0190c31c-0000-7000-8052-00000000000a}"));
    EXPECT_EQ(GuidsEnTableauPg({a, b}),
              QStringLiteral("{0190c31c-0000-7000-8052-00000000000a,0190c31c-0000-7000-8052-000000000001}"));
}

TEST(ImpressionsPaieLecteurs, TheDocumentsReadTextsNumbersYesNoAndDatesWithTheirDefaults) {
    // Each key carries one form that a reader must cope with: blank, padded, null, decimal comma,
    // number as text, word, boolean in several spellings, and full or partial date.
    const TJsonValue o = Json::Parse(QString::fromUtf8(
        R"({"blanc":"   ","texte":" Alger ","nul":null,"nombre":1234.5,"virgule":"1234,5","point":"12.25",)"
        R"("mot":"douze","vrai":true,"faux":false,"un":"1","TRUE":"TRUE","zero":0,"date":"2024-03-15T00:00:00",)"
        R"("court":"2024-03","entier":7})"));
    // A text made only of spaces counts as missing and gives the default, while the next check
    // shows that a text with content keeps its outer spaces.
    EXPECT_EQ(DocRH::Texte(o, "blanc", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(DocRH::Texte(o, "texte", QStringLiteral("d")), QStringLiteral(" Alger "));
    EXPECT_EQ(DocRH::Texte(o, "nul", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(DocRH::Texte(o, "absent", QStringLiteral("d")), QStringLiteral("d"));
    // A number is accepted where a text is asked for, and is written without decimals when it has
    // none.
    EXPECT_EQ(DocRH::Texte(o, "entier", QString()), QStringLiteral("7"));
    // A value that is not an object behaves like one without the key, so callers may read a
    // missing section without testing for it first.
    EXPECT_EQ(DocRH::Texte(TJsonValue(), "texte", QStringLiteral("d")), QStringLiteral("d"));
    // Decimal comma and decimal point give the same kind of result: "1234,5" is 1234.5 and "12.25"
    // is 12.25. A word, a null and a missing key all count as 0, with no exception.
    const struct {
        const char *cle;
        double attendu;
    } nombres[] = {{"nombre", 1234.5}, {"virgule", 1234.5}, {"point", 12.25},
                   {"mot", 0},         {"nul", 0},          {"absent", 0}};
    for (const auto &c : nombres) {
        SCOPED_TRACE(c.cle);
        EXPECT_DOUBLE_EQ(DocRH::Nombre(o, c.cle), c.attendu);
    }
    // The default applies only to a null or a missing key. A text that is present but not a yes,
    // such as "douze", gives false even when the default is true. "1" and "TRUE" as texts count as
    // yes.
    const struct {
        const char *cle;
        bool defaut, attendu;
    } ouiNon[] = {{"vrai", false, true}, {"faux", true, false},   {"un", false, true},
                  {"TRUE", false, true}, {"zero", true, false},   {"mot", true, false},
                  {"nul", true, true},   {"absent", false, false}};
    for (const auto &c : ouiNon) {
        SCOPED_TRACE(c.cle);
        EXPECT_EQ(DocRH::OuiNon(o, c.cle, c.defaut), c.attendu);
    }
    EXPECT_EQ(DocRH::DateTexte(QStringLiteral("2024-03-15T00:00:00")), QStringLiteral("15/03/2024"));
    EXPECT_EQ(DocRH::DateTexte(QStringLiteral("2024-03-15")), QStringLiteral("15/03/2024"));
    // A date without its day is not completed: it prints as a dash, just as an empty text does.
    EXPECT_EQ(DocRH::DateTexte(QStringLiteral("2024-03")), QString::fromUtf8("—"));
    EXPECT_EQ(DocRH::DateTexte(QString()), QString::fromUtf8("—"));
    EXPECT_EQ(DocRH::PeriodeATS(QStringLiteral("2024-03-01")), QStringLiteral("03/2024"));
    // A year alone has no month to show, so the text comes back unchanged, whereas a full date
    // keeps only its month and year.
    EXPECT_EQ(DocRH::PeriodeATS(QStringLiteral("2024")), QStringLiteral("2024"));
    // Thousands are set apart by a space and the amount is rounded to two decimals: 1234567.891
    // gives 1 234 567.89.
    EXPECT_EQ(DocRH::Montant(1234567.891), QStringLiteral("1 234 567.89"));
}

// ---------------------------------------------------------------------------------------------
// Pay slips

TEST_F(ImpressionsPaie, AnEmptyListPrintsNothingAndSlipsWithoutComputedLinesAreRefused) {
    // An empty selection is not an error: the call returns without an exception and without a
    // preview.
    ImprimerBulletins({});
    EXPECT_TRUE(Apercus.empty());
    const TGUID vide = Fiche(ImpSalarie, "2025-01-01", false, {});
    // A slip that exists but has no lines and an id that matches no slip both end with no row to
    // print, so they get the same refusal.
    for (const QList<TGUID> &ids : {QList<TGUID>{vide}, QList<TGUID>{TGUID::New()}}) {
        try {
            ImprimerBulletins(ids);
            // Reached only when the call did not throw. The failure is not fatal, so the second
            // list is still tried.
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("Les fiches choisies n'ont aucune ligne calculée : "
                                                     "recalculez-les avant d'imprimer."));
        }
    }
    EXPECT_TRUE(Apercus.empty());
}

TEST_F(ImpressionsPaie, TheSlipReadsItsTotalsCumulativeFiguresPaymentAndLeaveFromTheDossier) {
    // January is locked and February is not, which is what tells their banners apart below.
    const TGUID janvier = Fiche(ImpSalarie, "2025-01-01", true, ImpLignesJanvier());
    const TGUID fevrier =
        Fiche(ImpSalarie, "2025-02-01", false,
              {{"SB", 20, 80000, 0, 72727.27, 0, 0}, {"CNAS", 0, 72727.27, 9, 0, 6545.45, 18909.09}});
    // another employer's slip of the same employee does not count in its cumulative figures
    Reglement(ImpSalarie, "2025-01-15", 10000, true, janvier);
    // With the advance of 10000 this makes 61300, exactly January's net. The later date and the
    // cleared acompte flag make this one the slip's payment.
    Reglement(ImpSalarie, "2025-01-31", 51300, false, janvier);
    Reglement(ImpSalarie, "2025-02-10", 5000, true, fevrier);
    // the children entered in the file count, not the number typed in it (2); a deleted one does not
    Exec(QStringLiteral(
             "INSERT INTO enfantemploye (employe_id, prenom, datesuppression) VALUES "
             "('%1', 'Lina', NULL), ('%1', 'Adam', NULL), ('%1', 'Yanis', NULL), ('%1', 'Rym', now())")
             .arg(QLatin1String(ImpSalarie)));

    // February is asked for first on purpose, so that the order of the request and the order of
    // the calendar differ.
    TBulletinPaie b({fevrier, janvier});
    // Two February lines and four January lines: rows 0 and 1 belong to February, rows 2 to 5 to
    // January. The slip's own figures repeat on each of its rows, so row 0 or row 3 is enough to
    // read them.
    ASSERT_EQ(b.RecordCount(), 6);
    // the slips in the order asked, their lines in order
    EXPECT_EQ(b.Valeur(QStringLiteral("facture_id"), 0).toString(), GuidToText(fevrier));
    // Field names are matched without regard to case; the next check reads the same column in
    // lower case.
    EXPECT_EQ(b.Valeur(QStringLiteral("CODE"), 1).toString(), QStringLiteral("CNAS"));
    EXPECT_EQ(b.Valeur(QStringLiteral("code"), 2).toString(), QStringLiteral("SB"));
    EXPECT_EQ(b.Valeur(QStringLiteral("rubrique"), 2).toString(), QStringLiteral("Salaire de base"));
    EXPECT_EQ(b.Valeur(QStringLiteral("periode"), 0).toString(), QString::fromUtf8("février 2025"));
    // The entry date is that of the first contract, while the qualification is that of the
    // contract in force, which began only on 2024-07-01.
    EXPECT_EQ(b.Valeur(QStringLiteral("dateentree"), 0).toString(), QStringLiteral("01/03/2020"));
    EXPECT_EQ(b.Valeur(QStringLiteral("qualite"), 0).toString(), QStringLiteral("Chef comptable"));
    EXPECT_EQ(b.Valeur(QStringLiteral("categorie"), 0).toString(), QStringLiteral("CADRES"));
    EXPECT_EQ(b.Valeur(QStringLiteral("etatcivil"), 0).toString(), QString::fromUtf8("Marié(e)"));
    EXPECT_EQ(b.Valeur(QStringLiteral("enfants"), 0).toInt(), 3);
    EXPECT_EQ(b.Valeur(QStringLiteral("employeur_fiscal"), 0).toString(), QStringLiteral("000116001234567"));
    // cumulative figures from January: the brut, the CNAS and IRG deductions of both slips
    EXPECT_DOUBLE_EQ(b.Valeur(QStringLiteral("cumul_brut"), 0).toDouble(), 152727.27);
    // January's 7200 plus February's 6545.45, and the gross above is likewise 80000 + 72727.27.
    EXPECT_DOUBLE_EQ(b.Valeur(QStringLiteral("cumul_cnas"), 0).toDouble(), 13745.45);
    // February has no IRG line, so the cumulative figure stays at January's amount and does not
    // become empty.
    EXPECT_DOUBLE_EQ(b.Valeur(QStringLiteral("cumul_irg"), 0).toDouble(), 11500);
    // Row 3 is a January row. Its cumulative figure stops at its own month, even though February
    // was also requested and comes first.
    EXPECT_DOUBLE_EQ(b.Valeur(QStringLiteral("cumul_brut"), 3).toDouble(), 80000);
    // February: an advance, no payment yet; January: paid after its advance
    EXPECT_DOUBLE_EQ(b.Valeur(QStringLiteral("acomptes"), 0).toDouble(), 5000);
    // The advance lowers what remains to be paid: 72727.27 - 6545.45 - 5000 = 61181.82.
    EXPECT_DOUBLE_EQ(b.Valeur(QStringLiteral("solde"), 0).toDouble(), 72727.27 - 6545.45 - 5000);
    // An advance alone does not count as the payment, so February is still waiting although 5000
    // has been handed over.
    EXPECT_EQ(b.Valeur(QStringLiteral("info_reglement"), 0).toString(),
              QString::fromUtf8("Règlement : en attente"));
    EXPECT_EQ(b.Valeur(QStringLiteral("info_reglement"), 3).toString(),
              QString::fromUtf8("Règlement : Virement le 31/01/2025"));
    EXPECT_EQ(b.Valeur(QStringLiteral("bandeau_brouillon"), 0).toString(),
              QString::fromUtf8("BROUILLON — NON VALIDÉ"));
    EXPECT_EQ(b.Valeur(QStringLiteral("bandeau_brouillon"), 3).toString(), QString());
    // the leave counters at the end of the month: 2.5 days a month since the 1st of January
    EXPECT_NEAR(b.Valeur(QStringLiteral("conges_acquis"), 0).toDouble(), 5, 0.25);
    // Only the first 23 characters, the fixed wording up to the first colon, are compared; the
    // counters that follow are left out.
    EXPECT_EQ(b.Valeur(QStringLiteral("info_conges"), 0).toString().left(23),
              QString::fromUtf8("Congés (j) — Reliquat :"));
    // outside the rows, and an unknown field
    EXPECT_FALSE(b.Valeur(QStringLiteral("net"), -1).isValid());
    // The rows run from 0 to 5, so 6 is the first index past the end. It gives an invalid value
    // and not an exception.
    EXPECT_FALSE(b.Valeur(QStringLiteral("net"), 6).isValid());
    EXPECT_FALSE(b.Valeur(QStringLiteral("inconnu"), 0).isValid());
}

TEST_F(ImpressionsPaie, ComputedTextsFollowTheLockThePaymentAndMissingLeaveFigures) {
    // a statement whose columns are null or missing, as another version of the dossier may answer
    Remplacer(QStringLiteral("DROP FUNCTION paie_bulletin(uuid[]); CREATE FUNCTION paie_bulletin(p_ids "
                             "uuid[]) RETURNS TABLE (facture_id text, verrou boolean, "
                             "mode_reglement text, date_reglement date, conges_reliquat double precision, "
                             "solde_conges double precision) "
                             "LANGUAGE sql AS $$ VALUES ('a', true, NULL, NULL, NULL, 2.5), ('b', false, ' "
                             "Espèces ', NULL, 1.25, NULL), "
                             "('c', NULL, 'Virement', DATE '2025-03-05', NULL, NULL) $$"));
    // The replacement ignores its argument, so any id will do: the three rows always come back.
    TBulletinPaie b({TGUID::New()});
    // Row 0 is locked but has no payment mode; row 1 has a mode padded with spaces and no date, so
    // the trimmed mode prints alone; row 2 has a null lock, which counts as not validated. Leave
    // counters that are null or whose column does not exist are written as 0.
    const struct {
        int ligne;
        const char *brouillon, *reglement, *conges;
    } cas[] = {
        {0, "", "Règlement : en attente", "Congés (j) — Reliquat : 0 | Acquis : 0 | Pris : 0 | Solde : 2.5"},
        {1, "BROUILLON — NON VALIDÉ", "Règlement : Espèces",
         "Congés (j) — Reliquat : 1.25 | Acquis : 0 | Pris : 0 | Solde : 0"},
        {2, "BROUILLON — NON VALIDÉ", "Règlement : Virement le 05/03/2025",
         "Congés (j) — Reliquat : 0 | Acquis : 0 | Pris : 0 | Solde : 0"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.ligne);
        EXPECT_EQ(b.Valeur(QStringLiteral("bandeau_brouillon"), c.ligne).toString(),
                  QString::fromUtf8(c.brouillon));
        EXPECT_EQ(b.Valeur(QStringLiteral("Info_Reglement"), c.ligne).toString(),
                  QString::fromUtf8(c.reglement));
        EXPECT_EQ(b.Valeur(QStringLiteral("info_conges"), c.ligne).toString(), QString::fromUtf8(c.conges));
        // A column that the function does not return gives an invalid value, which keeps it
        // distinct from an amount of zero.
        EXPECT_FALSE(b.Valeur(QStringLiteral("net"), c.ligne).isValid());
    }
    Annuler();
}

TEST_F(ImpressionsPaie, TwoSlipsGiveTwoPagesEachWithItsHeaderAndZerosHiddenOnlyInTheLines) {
    const TGUID a = Fiche(ImpSalarie, "2025-01-01", true, ImpLignesJanvier());
    const TGUID b = Fiche(ImpSorti, "2024-10-01", false, {{"SB", 22, 40000, 0, 40000, 0, 0}});
    ImprimerBulletins({a, b});
    // Both slips go into a single preview, one page each, and not into one preview per slip.
    ASSERT_EQ(Apercus.size(), 1u);
    EXPECT_EQ(Titres.value(0), QStringLiteral("Bulletins de paie"));
    const TRptPreparedPages &pages = Apercus[0];
    ASSERT_EQ(pages.size(), 2u);
    // Page sizes are in millimetres: 210 is the width of an upright A4 sheet.
    EXPECT_DOUBLE_EQ(pages[0].Width, 210);

    // the zero bonus: empty gain cell; the zero advances of the footer print their zero
    const TRptPreparedPage &p1 = pages[0];
    // Only the base salary has a gain. The bonus and the two deductions have zero there and must
    // still produce a cell, with an empty text, so four entries are expected for four lines.
    std::vector<QString> gains;
    for (const TRptPrimitive &p : p1.Items)
        if (p.Object == QLatin1String("Ligne_gain"))
            gains.push_back(p.Text);
    EXPECT_EQ(gains, (std::vector<QString>{QStringLiteral("80 000.00"), QString(), QString(), QString()}));
    // The check is fatal, because the next line dereferences the pointer.
    ASSERT_NE(ImpObjet(p1, QStringLiteral("Pied_acomptes")), nullptr);
    EXPECT_EQ(ImpObjet(p1, QStringLiteral("Pied_acomptes"))->Text, QStringLiteral("0.00"));
    // 80000 - 7200 - 11500, taken from the header that Fiche wrote.
    EXPECT_EQ(ImpObjet(p1, QStringLiteral("Pied_net"))->Text, QStringLiteral("61 300.00"));
    // a field placed at its position: the net's frame at 15.2 cm within the 10 mm margin
    EXPECT_EQ(ImpObjet(p1, QStringLiteral("Pied_net"))->Box.left(), 10 + 152.0);
    EXPECT_TRUE(ImpTextes(p1).contains(QString::fromUtf8("Période : janvier 2025")));

    // The directory and the PDF in it are removed when this object goes out of scope, so the
    // reading must finish within the test.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bulletins.pdf"));
    RptExportPdf(pages, pdf);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        QProcess p;
        // The same number for -f and -l limits the reading to one page, and the last "-" sends the
        // text to standard output. The pdftotext program must be found on the path of the machine
        // that runs the test.
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                 QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // False when the program could not start or has not ended within 30 seconds. Stopping here
        // avoids a series of misleading failures on an empty text.
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString texte = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(texte.contains(QStringLiteral("BULLETIN DE PAIE")));
        EXPECT_TRUE(
            texte.contains(page == 1 ? QStringLiteral("HADDAD Samia") : QStringLiteral("BENALI Karim")));
        // The other employee's name must be absent, which shows that the group breaks the page and
        // that each header belongs to its own slip.
        EXPECT_FALSE(texte.contains(page == 1 ? QStringLiteral("BENALI") : QStringLiteral("HADDAD")));
        EXPECT_TRUE(
            texte.contains(page == 1 ? QStringLiteral("BP-202501-M001") : QStringLiteral("BP-202410-M002")));
        // The equality checks both directions at once: the banner is there on page 2, whose slip
        // is not locked, and missing on page 1, whose slip is.
        EXPECT_EQ(texte.contains(QString::fromUtf8("BROUILLON — NON VALIDÉ")), page == 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Employee documents

TEST_F(ImpressionsPaie, DocumentsRefuseNoEmployeeAnUnknownOneAndAnAnswerThatIsNotAnObject) {
    // Gives the message of the refusal, or an empty text when the call went through, so that a
    // missing refusal shows up as a plain difference. Only the type Exception is caught; anything
    // else ends the test.
    auto message = [](auto &&AAppel) {
        try {
            AAppel();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    // no employee: refused before the dossier is asked (no statement could run disconnected)
    db->SetConnected(false);
    EXPECT_EQ(message([] { ImprimerATS(TGUID(), 0); }),
              QString::fromUtf8("Sélectionnez un salarié pour imprimer ce document."));
    // The checks that follow do query the dossier, so the connection must be open again.
    db->SetConnected(true);
    EXPECT_EQ(message([] { ImprimerCertificatTravail(TGUID::New(), 0); }),
              QString::fromUtf8("Impossible de charger les données du salarié."));
    // BENALI left on 2024-10-31 and the document is dated 2025-01-15. The refusal depends on the
    // date of the document, and its message points to the certificate instead.
    EXPECT_EQ(
        message([] { ImprimerAttestationTravail(ImpG(ImpSorti), DateTime::EncodeDate(2025, 1, 15)); }),
        QString::fromUtf8("Ce salarié n'est plus en poste à la date d'édition : utilisez « Certificat de "
                          "travail » au lieu d'une attestation de travail."));
    // An array, a text and a number are all valid JSON, so parsing succeeds and the refusal comes
    // from the answer not being an object.
    for (const char *reponse : {"'[1, 2]'", "'\"texte\"'", "'42'"}) {
        SCOPED_TRACE(reponse);
        // The parameters and the return type stay the same, so CREATE OR REPLACE is enough here,
        // without a DROP.
        Remplacer(
            QStringLiteral("CREATE OR REPLACE FUNCTION rh_document_salarie(p_employe uuid, p_date date) "
                           "RETURNS jsonb LANGUAGE sql AS $$ SELECT %1::jsonb $$")
                .arg(QLatin1String(reponse)));
        EXPECT_EQ(message([] { ImprimerSoldeToutCompte(ImpG(ImpSalarie), 0); }),
                  QString::fromUtf8("Réponse JSON invalide pour le document salarié."));
        Annuler();
    }
    EXPECT_TRUE(Apercus.empty());
}

TEST_F(ImpressionsPaie, TheCertificateListsEveryContractAndTheAttestationTheCurrentOne) {
    ImprimerCertificatTravail(ImpG(ImpSalarie), DateTime::EncodeDate(2025, 3, 31));
    ImprimerAttestationTravail(ImpG(ImpSalarie), DateTime::EncodeDate(2025, 3, 31));
    ASSERT_EQ(Apercus.size(), 2u);
    EXPECT_EQ(Titres, (QStringList{QStringLiteral("Certificat de travail"),
                                   QStringLiteral("Attestation de travail")}));
    const QString certificat = ImpTexte(Apercus[0]);
    // The line break at the end ties the match to the whole rest of the row, so a further cell
    // after the contract type would make it fail.
    EXPECT_TRUE(certificat.contains(QStringLiteral("01/03/2020;31/12/2022;Comptable;CADRES;CDD\r\n")));
    EXPECT_TRUE(
        certificat.contains(QStringLiteral("01/01/2023;30/06/2024;Comptable principale;CADRES;CDI\r\n")));
    // An open contract has no exit date, and the cell says "En cours" instead of staying empty.
    EXPECT_TRUE(certificat.contains(QStringLiteral("01/07/2024;En cours;Chef comptable;CADRES;CDI\r\n")));
    EXPECT_TRUE(certificat.contains(
        QString::fromUtf8("Nous soussignés, SARL ATLAS, certifions que M. / Mme HADDAD Samia, "
                          "né(e) le 12/04/1985 à Blida")));
    EXPECT_TRUE(certificat.contains(QStringLiteral("Fait le 31/03/2025")));
    const QString attestation = ImpTexte(Apercus[1]);
    EXPECT_EQ(Apercus[1].size(), 1u);
    // The sentence joins two contracts: the start is that of the first one, the post and contract
    // type are those of the current one.
    EXPECT_TRUE(attestation.contains(
        QString::fromUtf8("depuis le 01/03/2020 en qualité de Chef comptable (catégorie : "
                          "CADRES, contrat : CDI)")));
    EXPECT_TRUE(attestation.contains(
        QString::fromUtf8("N° Adhérent CNAS : 1600123     |     NIF : 000116001234567")));
}

TEST_F(ImpressionsPaie, AnATSWithoutSlipsShowsItsLineAndATotalOfZerosAndOneWithSlipsSumsThem) {
    // BENALI has no slips, which gives the first of the two cases: a line of explanation and a
    // total of zeros.
    ImprimerATS(ImpG(ImpSorti), DateTime::EncodeDate(2025, 1, 15));
    const TGUID janvier = Fiche(ImpSalarie, "2025-01-01", true, ImpLignesJanvier());
    (void)janvier;
    // December is created after January, so the order checked below cannot come from the order of
    // insertion. Its line says 21 days but the statement shows 22, because Fiche always writes 22
    // in the slip's header.
    Fiche(ImpSalarie, "2024-12-01", true, {{"SB", 21, 80000, 0, 80000, 0, 0}});
    ImprimerATS(ImpG(ImpSalarie), DateTime::EncodeDate(2025, 1, 31));
    ASSERT_EQ(Apercus.size(), 2u);
    const QString sans = ImpTexte(Apercus[0]);
    SCOPED_TRACE(sans.toStdString() + ImpTexte(Apercus[1]).toStdString());
    EXPECT_TRUE(sans.contains(QString::fromUtf8("Aucune fiche de paye enregistrée pour ce salarié.")));
    EXPECT_TRUE(sans.contains(QStringLiteral("TOTAL;0;0.00;0.00;0.00;0.00;0.00")));
    const QString avec = ImpTexte(Apercus[1]);
    // the oldest month first
    const int dec = avec.indexOf(QStringLiteral("12/2024;22;80 000.00;80 000.00;0.00;0.00;80 000.00"));
    const int jan =
        avec.indexOf(QStringLiteral("01/2025;22;80 000.00;80 000.00;7 200.00;11 500.00;61 300.00"));
    // indexOf gives -1 when the text is missing. With this check, the next one also proves that
    // January was found.
    EXPECT_GE(dec, 0);
    EXPECT_GT(jan, dec);
    // Each column is the sum of the two months: 22 + 22 = 44 days, and 80 000.00 + 61 300.00 = 141
    // 300.00 for the net.
    EXPECT_TRUE(
        avec.contains(QStringLiteral("TOTAL;44;160 000.00;160 000.00;7 200.00;11 500.00;141 300.00")));
}

TEST_F(ImpressionsPaie, TheFinalSettlementReadsTheDossiersAmountsAndDefaultsOfItsDocument) {
    const TGUID dec = Fiche(ImpSalarie, "2024-12-01", true, {{"SB", 21, 60000, 0, 60000, 0, 0}});
    Fiche(ImpSalarie, "2025-01-01", true, ImpLignesJanvier());
    // It covers December's net in full, so that month adds nothing to the salaries still owed and
    // only January remains.
    Reglement(ImpSalarie, "2024-12-31", 60000, false, dec);
    Reglement(ImpSalarie, "2025-01-20", 8000, true, std::nullopt);
    // Three instalments of 10000 are planned and only December's has a withholding date, which
    // leaves 20000 of the 30000 to recover.
    Exec(QStringLiteral(
             "WITH p AS (INSERT INTO paie_pret (employe_id, date_octroi, montant_total, mensualite, "
             "premier_mois) VALUES ('%1', '2024-11-01', 30000, 10000, '2024-12-01') RETURNING id) "
             "INSERT INTO paie_pret_echeance (pret_id, mois, montant, date_retenue) "
             "SELECT id, m, 10000, CASE WHEN m = '2024-12-01' THEN DATE '2024-12-31' END FROM p, "
             "unnest(ARRAY[DATE '2024-12-01', DATE '2025-01-01', DATE '2025-02-01']) m")
             .arg(QLatin1String(ImpSalarie)));
    TDocumentRH stc(ImpG(ImpSalarie), tdrSTC, DateTime::EncodeDate(2025, 1, 31));
    const TJsonValue &s = stc.Json()["stc"];
    // January not paid (61,300), the advance not imputed, two instalments left
    EXPECT_DOUBLE_EQ(DocRH::Nombre(s, "salaires_restant_dus"), 61300);
    EXPECT_DOUBLE_EQ(DocRH::Nombre(s, "acomptes_a_deduire"), 8000);
    EXPECT_DOUBLE_EQ(DocRH::Nombre(s, "prets_restant_dus"), 20000);
    // The leave allowance is read back and not fixed, because it comes from the dossier's own
    // leave computation. What is checked is the sum: allowance + 61300 - 8000 - 20000.
    EXPECT_DOUBLE_EQ(DocRH::Nombre(s, "total_net_stc"),
                     DocRH::Nombre(s, "indemnite_conges") + 61300 - 8000 - 20000);
    EXPECT_GT(DocRH::Nombre(s, "indemnite_conges"), 0);
    const QString texte = ImpTexte(stc.Preparer());
    SCOPED_TRACE(texte.toStdString());
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Déduction : acomptes non encore imputés;- 8 000.00")));
    // The last contract has no exit date, so the period ends on the date the document is issued.
    EXPECT_TRUE(texte.contains(
        QString::fromUtf8("ayant occupé le poste de Chef comptable du 01/03/2020 au 31/01/2025, "
                          "reconnais avoir reçu de SARL ATLAS")));

    // a document of another version: amounts as texts with a comma, a blank company name, no
    // edition date, ATS periods of a year alone, a name that looks like a report expression
    Remplacer(QString::fromUtf8(
        "CREATE OR REPLACE FUNCTION rh_document_salarie(p_employe uuid, p_date date) RETURNS jsonb "
        "LANGUAGE sql AS $$ SELECT '{\"employeur\": {\"raisonsociale\": \"  \"}, \"salarie\": {\"nom\": "
        "\"HADDAD [1+1] <Page>\", "
        "\"en_poste\": \"1\"}, \"stc\": {\"indemnite_conges\": \"1234,5\", \"acomptes_a_deduire\": 100}, "
        "\"salaires_12m\": [{\"periode\": \"2024\", \"net\": \"10,5\"}, {\"periode\": "
        "\"2024-03-01\"}]}'::jsonb $$"));
    // A date of 0 stands for no date given. The replaced function returns no edition date either,
    // which is why a dash is printed further down.
    TDocumentRH autre(ImpG(ImpSalarie), tdrSTC, 0);
    const QString recu = ImpTexte(autre.Preparer());
    SCOPED_TRACE(recu.toStdString());
    // A company name made only of spaces counts as missing: the heading falls back to a general
    // word, and the sentence below uses "l'employeur".
    EXPECT_TRUE(recu.contains(QStringLiteral("EMPLOYEUR\r\n")));
    EXPECT_TRUE(recu.contains(QString::fromUtf8("reconnais avoir reçu de l'employeur le décompte")));
    EXPECT_TRUE(recu.contains(QString::fromUtf8("Fait le —")));
    // Brackets and angle brackets in the data reach the page as typed; [1+1] is not turned into 2.
    // The missing registration number prints as a dash.
    EXPECT_TRUE(recu.contains(QString::fromUtf8("M. / Mme HADDAD [1+1] <Page> (matricule : —")));
    // The allowance arrives as the text "1234,5" and prints as 1 234.50, while the day count and
    // the two reference amounts, absent from the answer, print as zeros.
    EXPECT_TRUE(recu.contains(QString::fromUtf8("(0 j — réf. 1/30e : 0.00 DA, 1/12e : 0.00 DA);1 234.50")));
    EXPECT_TRUE(recu.contains(QString::fromUtf8("prêts / avances échelonnées restant dus (425);- 0.00")));
    EXPECT_TRUE(recu.contains(QString::fromUtf8("Déduction : acomptes non encore imputés;- 100.00")));
    // The same answer now feeds another layout, which reads the salaries_12m array in place of the
    // settlement amounts.
    TDocumentRH ats(ImpG(ImpSalarie), tdrATS, 0);
    const QString releve = ImpTexte(ats.Preparer());
    // the array's last element first
    const int mars = releve.indexOf(QStringLiteral("\r\n03/2024;0;0.00;0.00;0.00;0.00;0.00\r\n"));
    EXPECT_GE(mars, 0);
    // The entry with the year alone comes first in the array and last on the page. Its net, given
    // as "10,5", prints as 10.50.
    EXPECT_GT(releve.indexOf(QStringLiteral("\r\n2024;0;0.00;0.00;0.00;0.00;10.50\r\n")), mars);
    // The answer gives en_poste as the text "1", and the attestation is prepared instead of being
    // refused as for an employee who has left.
    TDocumentRH attestation(ImpG(ImpSalarie), tdrAttestation, 0);
    EXPECT_TRUE(ImpTexte(attestation.Preparer())
                    .contains(QString::fromUtf8("Nous soussignés, l'employeur, attestons")));
    Annuler();
}

// ---------------------------------------------------------------------------------------------
// Staff register

TEST_F(ImpressionsPaie, TheRegisterListsTheMovementsInOrderWithTheirNumberAndPagesCounted) {
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // a movement of an employee without employer, the earliest of all
    Exec(QStringLiteral(
             "INSERT INTO employe (id, matricule, nom, prenom) VALUES ('%1', 'M009', 'SAADI', 'Nour');"
             "INSERT INTO mvtemploye (employe_id, dateentree, qualite, typecontrat) VALUES "
             "('%1', '2019-01-01', 'Chauffeur', 'CDI')")
             .arg(QLatin1String(ImpSansEmployeur)));
    // Braces are needed here: with parentheses, C++ would read this line as the declaration of a
    // function taking two functions as parameters.
    TRegistrePersonnelReport tous{TGUID(), QString()};
    // No employer becomes a JSON null, and an empty state becomes "T".
    EXPECT_EQ(tous.Parametre(), QStringLiteral("{\"employeur\":null,\"etat\":\"T\"}"));
    TRptPreparedPages pages = tous.Preparer();
    // SetUp's four movements and the one just added fit on a single page.
    ASSERT_EQ(pages.size(), 1u);
    // The register prints on A4 turned sideways, 297 mm wide.
    EXPECT_DOUBLE_EQ(pages[0].Width, 297);
    const QStringList textes = ImpTextes(pages[0]);
    // The trailing spaces belong to the text: they stand where the separator and employer's name
    // go when the register is filtered, as seen further down.
    EXPECT_TRUE(textes.contains(QString::fromUtf8("Mouvements enregistrés : 5     ")));
    EXPECT_TRUE(textes.contains(QString::fromUtf8("Édité le ") + aujourdhui));
    EXPECT_TRUE(textes.contains(QStringLiteral("Page 1 / 1")));
    const QString texte = ImpTexte(pages);
    EXPECT_TRUE(texte.contains(
        QString::fromUtf8("1;M009;SAADI Nour;;;;;;Chauffeur;CDI;Entrée;01/01/2019;;;En cours\r\n")));
    EXPECT_TRUE(texte.contains(
        QString::fromUtf8("2;M001;HADDAD "
                          "Samia;F;12/04/1985;Blida;Algérienne;851234567890;Comptable;CDD;Entrée;01/03/"
                          "2020;31/12/2022;;Clos\r\n")));
    // An employee's first movement is marked "Entrée" and the later ones "Avenant", although each
    // is a separate row of mvtemploye.
    EXPECT_TRUE(texte.contains(
        QString::fromUtf8(";Comptable principale;CDI;Avenant;01/01/2023;30/06/2024;;Clos\r\n")));
    // Numbers follow the entry dates across all employees: 2019-01-01, 2020-03-01, 2021-05-01
    // (BENALI), 2023-01-01 and 2024-07-01, so HADDAD's current contract is number 5.
    EXPECT_TRUE(texte.contains(QString::fromUtf8("5;M001;HADDAD Samia;")));

    // one employer, those who left, and many movements over two pages
    TRegistrePersonnelReport sortis(ImpG(ImpEmployeur), QStringLiteral("S"));
    // Only BENALI's movement is counted. HADDAD has two contracts with an end date, but they do
    // not make her one of those who left.
    const QStringList lignes = ImpTextes(sortis.Preparer()[0]);
    EXPECT_TRUE(
        lignes.contains(QString::fromUtf8("Mouvements enregistrés : 1     |     Employeur : SARL ATLAS")));
    EXPECT_TRUE(lignes.contains(QStringLiteral("Fin de contrat")));
    // Adds 50 movements of six days each, ten days apart, the first from 1990-01-11 to 1990-01-16.
    // With the five already there, the register reaches 55 rows and spills onto a second page.
    Exec(QStringLiteral("INSERT INTO mvtemploye (employe_id, dateentree, datesortie) "
                        "SELECT '%1', DATE '1990-01-01' + 10 * n, DATE '1990-01-01' + 10 * n + 5 "
                        "FROM generate_series(1, 50) n")
             .arg(QLatin1String(ImpSansEmployeur)));
    TRegistrePersonnelReport long_{TGUID(), QStringLiteral("T")};
    const TRptPreparedPages deux = long_.Preparer();
    ASSERT_EQ(deux.size(), 2u);
    EXPECT_TRUE(ImpTextes(deux[0]).contains(QStringLiteral("Page 1 / 2")));
    EXPECT_TRUE(ImpTextes(deux[1]).contains(QStringLiteral("Page 2 / 2")));
    // The column headings are repeated at the top of the second page.
    EXPECT_TRUE(ImpTextes(deux[1]).contains(QStringLiteral("Nom & Prénom")));
    // The last number is on the second page, so numbering runs on across pages and no row is lost
    // at the break: 5 + 50 = 55.
    EXPECT_TRUE(ImpTextes(deux[1]).contains(QStringLiteral("55")));

    // no movement for the filter
    Exec(QStringLiteral("INSERT INTO employeur (id, raisonsociale) VALUES "
                        "('0190c31c-0000-7000-8050-000000000099', 'EURL VIDE')"));
    try {
        // The employer exists but has no employees, so the refusal comes from the empty result and
        // not from an unknown id.
        ImprimerRegistrePersonnel(ImpG("0190c31c-0000-7000-8050-000000000099"), QString());
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Aucun mouvement de personnel à imprimer pour ce filtre."));
    }
    // The registers above were only prepared, never printed, so any preview here would come from
    // the refused call.
    EXPECT_TRUE(Apercus.empty());
}

TEST_F(ImpressionsPaie, ARegisterRowWithoutNameOrExitLeavesItsCellsEmpty) {
    // The replacement returns other columns than the original, which PostgreSQL refuses through
    // CREATE OR REPLACE, so the function is dropped first.
    Remplacer(QStringLiteral("DROP FUNCTION rh_registre_personnel(jsonb); CREATE FUNCTION "
                             "rh_registre_personnel(p jsonb) RETURNS TABLE (num_ordre integer, nom text, "
                             "prenom text, datesortie date, employeur text) LANGUAGE sql AS $$ VALUES (1, "
                             "NULL, 'Nour', NULL::date, NULL) $$"));
    // This goes through the printing function and not Preparer, so the pages are read from the
    // recorded preview.
    ImprimerRegistrePersonnel(TGUID(), QString());
    ASSERT_EQ(Apercus.size(), 1u);
    // A null last name leaves the first name alone, with no space before it. Columns that the
    // function does not return still print an empty cell, so the row keeps its full number of
    // separators and the cells stay aligned.
    EXPECT_TRUE(ImpTexte(Apercus[0]).contains(QStringLiteral("1;;Nour;;;;;;;;;;;;\r\n")));
    EXPECT_TRUE(ImpTextes(Apercus[0][0]).contains(QString::fromUtf8("Mouvements enregistrés : 1     ")));
    Annuler();
}
