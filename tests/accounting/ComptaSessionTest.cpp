// What every accounting frame asks the dossier first, on the real server: the period (the empty
// id being the session's), the group's accounting rights and the periods open for a correction;
// and the two server functions every window uses, compta_droit and compta_lire_piece.

#include "accounting/ComptaSession.h"
#include "accounting/ComptaJson.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/accounting/ComptaFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs f and turns its outcome into one string: the user's message for the exception it threw, or
// the marker "<aucun>" when it returned. A refusal and a success can then be compared the same
// way. An exception that does not derive from std::exception passes through and fails the test.
QString Refus(const std::function<void()> &f) {
    try {
        f();
    } catch (const std::exception &e) {
        return MessageUtilisateur(e);
    }
    return QStringLiteral("<aucun>");
}

// Adds nothing to the base fixture but a suite name. The trailing underscore matters: a class
// named ComptaSession in this namespace would hide the one under test, which the bodies call by
// name.
class ComptaSession_ : public ComptaDossierTest {};

TEST_F(ComptaSession_, PeriodResolution) {
    const TComptaPeriode courante = ComptaSession::ResoudrePeriode(TGUID::Empty());
    EXPECT_EQ(courante.Id, G(POuvert));
    EXPECT_EQ(courante.DateDeb, QStringLiteral("2026-01-01"));
    EXPECT_EQ(courante.DateFin, QStringLiteral("2026-12-31"));
    // A closed period still resolves when it is named, since closing it does not stop it from
    // being consulted.
    EXPECT_EQ(ComptaSession::ResoudrePeriode(G(PClos)).Id, G(PClos));

    // The same message answers a hidden period, an unknown id, an empty id without a session
    // period and a missing right, so the caller cannot tell from it which of them applied.
    const QString refus = QStringLiteral("Exercice absent ou consultation comptable interdite.");
    EXPECT_EQ(Refus([&] { ComptaSession::ResoudrePeriode(G(PCache)); }), refus);
    EXPECT_EQ(Refus([&] { ComptaSession::ResoudrePeriode(TGUID::New()); }), refus);
    // Without a current period the empty id designates nothing.
    db->ExecuteDirect(QStringLiteral("SELECT set_config('velmor.codeperiode', '', false)"));
    EXPECT_EQ(Refus([&] { ComptaSession::ResoudrePeriode(TGUID::Empty()); }), refus);
    // The last argument of set_config is false, so the value lasts for the whole session and not
    // just the transaction. The cleared period has to be put back by hand before the next check.
    db->ExecuteDirect(
        QStringLiteral("SELECT set_config('velmor.codeperiode', '%1', false)").arg(QLatin1String(POuvert)));
    // The period named next is open and was resolved above, so the right withdrawn here is the
    // sole cause left for the refusal.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    EXPECT_EQ(Refus([&] { ComptaSession::ResoudrePeriode(G(POuvert)); }), refus);
}

TEST_F(ComptaSession_, ParametersFollowTheResolvedPeriodOnlyWhenItDiffers) {
    TBasekvSqlGridInfoParams p;
    // The parameters start on a period other than the session's, so the first call has to move
    // them to the open one and the second back to the closed one.
    p.SetCodePeriode(G(PClos));
    ComptaSession::ResoudrePeriode(TGUID::Empty(), p);
    EXPECT_EQ(p.CodePeriode(), G(POuvert));
    ComptaSession::ResoudrePeriode(G(PClos), p);
    EXPECT_EQ(p.CodePeriode(), G(PClos));
}

TEST_F(ComptaSession_, RightsOfTheGroup) {
    // One group: its actions as JSON and its administrator flag, then the rights expected. When
    // consulter is false the read itself must be refused, so the three expected rights before it
    // are not compared.
    struct Cas {
        const char *actions;
        bool administrateur;
        bool generer, valider, lettrer;
        bool consulter;
    };
    // An action that is absent is granted, names match in any case, 0 counts as false, other
    // modules' actions have no effect and the administrator flag overrides every refusal. The
    // third row thus gives generer true, valider false and lettrer false.
    const Cas cas[] = {
        {"", false, true, true, true, true},
        {R"({"comptabilite.generer": false})", false, false, true, true, true},
        {R"({"COMPTABILITE.VALIDER": false, "comptabilite.lettrer": 0})", false, true, false, false, true},
        {R"({"comptabilite.generer": true, "vente.documents": false})", false, true, true, true, true},
        {R"({"comptabilite.consulter": false})", false, true, true, true, false},
        {R"({"comptabilite.consulter": false, "comptabilite.generer": false})", true, true, true, true, true},
    };
    for (const Cas &c : cas) {
        Acces(QString::fromUtf8(c.actions), c.administrateur);
        // LireDroits fills one set of rights or the other: with false, Generer and Valider,
        // leaving Lettrer false even for a group that holds it; with true, Lettrer alone. Both
        // reads share one Refus, so a refusal of the first skips the rest.
        const QString refus = Refus([&] {
            const TComptaDroits d = ComptaSession::LireDroits(false);
            EXPECT_EQ(d.Generer, c.generer) << c.actions;
            EXPECT_EQ(d.Valider, c.valider) << c.actions;
            EXPECT_FALSE(d.Lettrer);
            const TComptaDroits l = ComptaSession::LireDroits(true);
            EXPECT_EQ(l.Lettrer, c.lettrer) << c.actions;
            EXPECT_FALSE(l.Generer || l.Valider);
        });
        EXPECT_EQ(refus, c.consulter ? QStringLiteral("<aucun>")
                                     : QStringLiteral("Consultation comptable interdite pour ce groupe."))
            << c.actions;
    }
    // Without a user row of its login, the dossier's administration (the superuser) holds every
    // right, as the other rights of the server; a user's role whose account is deactivated, none.
    Acces(QString()); // a group with every right
    // The connection is a parameter because the answer depends on the database role that asks: the
    // same query goes through the user's connection and the administration's.
    const auto generer = [](TKvPgDataBase &ADb) {
        auto q = TKvPgSql::CreateRead(&ADb, QStringLiteral("SELECT public.compta_droit('generer')"));
        q->Execute();
        return q->AsBoolean(0);
    };
    EXPECT_TRUE(generer(*db));
    // There is no WHERE clause, so every account is deactivated and no active row can explain the
    // right the administration keeps.
    ExecAdmin("UPDATE utilisateurs SET actif = false");
    EXPECT_TRUE(generer(*ConnectAdmin()));
    EXPECT_FALSE(generer(*db));
    // With the table empty, the administration's right is shown not to need any user at all.
    ExecAdmin("DELETE FROM utilisateurs");
    EXPECT_TRUE(generer(*ConnectAdmin()));
}

TEST_F(ComptaSession_, PeriodsOpenForACorrection) {
    // Just the name and the dates are given. The other columns take their defaults, which leave
    // the period open and visible, so it must come before 2026.
    db->ExecuteDirect(QStringLiteral("INSERT INTO periodeclotures (nom, datedeb, datefin) VALUES "
                                     "('Exercice 2027', '2027-01-01', '2027-12-31')"));
    QStringList noms;
    for (const TComptaPeriodeOuverte &p : ComptaSession::PeriodesOuvertesCorrection())
        noms << p.Nom;
    // Closed (2025) and hidden (2024) periods are not offered; the newest first.
    EXPECT_EQ(noms, QStringList({QStringLiteral("Exercice 2027"), QStringLiteral("Exercice 2026")}));
}

TEST_F(ComptaSession_, ThePieceDocumentIsBuiltFromTheTables) {
    // The second piece reverses the first through piece_source_id and has no number. The lines are
    // inserted with ordre 2 before ordre 1, so reading them back in order shows a sort and not the
    // order of insertion.
    db->ExecuteDirect(
        QStringLiteral(
            "INSERT INTO comptajournaux (id, codejournal, typex, categorie) VALUES "
            " ('0190a1b2-0c01-7000-8002-000000000001', 'JOD', 5, 'JOURNAL DES OPERATIONS DIVERSES');"
            "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, "
            "saisie,"
            " validee_le, validee_utilisateur) VALUES"
            " ('0190a1b2-0c01-7000-8003-000000000001', '%1', '0190a1b2-0c01-7000-8002-000000000001', "
            "'JOD-26/00001',"
            "  '2026-02-03', 'Frais', 'validee', true, '2026-02-04 09:30:00', 'admin');"
            "INSERT INTO comptapieces (id, periode_id, journal_id, date_comptable, libelle, nature_piece,"
            " piece_source_id) VALUES"
            " ('0190a1b2-0c01-7000-8003-000000000002', '%1', '0190a1b2-0c01-7000-8002-000000000001', "
            "'2026-02-10',"
            "  'Contrepassation', 'contrepassation', '0190a1b2-0c01-7000-8003-000000000001');"
            "INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit) VALUES"
            " ('0190a1b2-0c01-7000-8003-000000000001', 2, '512', '', 'Banque', 0, 1500.5),"
            " ('0190a1b2-0c01-7000-8003-000000000001', 1, '62', 'F1', 'Frais \"tenue\"', 1500.5, 0);")
            .arg(QLatin1String(POuvert)));
    // The result of EssayerObjet is not looked at: when no object could be read, doc stays the
    // null it started as, which the is_null checks below rely on. A refusal by the server leaves
    // as an exception instead.
    auto lire = [](const char *APiece, const TGUID &APeriode) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT public.compta_lire_piece(:piece, :periode)::text"), true);
        q->ParamByName(QStringLiteral("piece"))->SetAsGuid(G(APiece));
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(APeriode);
        q->Execute();
        TJsonValue doc;
        ComptaJson::EssayerObjet(q->AsString(0), doc);
        return doc;
    };
    const TJsonValue piece = lire("0190a1b2-0c01-7000-8003-000000000001", G(POuvert));
    // A key of the document and its value as text: booleans read as "true" or "false", and a key
    // without a value as the empty string.
    struct Cle {
        const char *cle;
        QString valeur;
    };
    // Some values were not given at insertion. "origine" is the default nature, and the two
    // contrepassation keys come from looking up the piece that names this one as its source.
    const Cle cles[] = {
        {"id", QStringLiteral("0190a1b2-0c01-7000-8003-000000000001")},
        {"periode_id", QLatin1String(POuvert)},
        {"nature_piece", QStringLiteral("origine")},
        {"statut", QStringLiteral("validee")},
        {"numero", QStringLiteral("JOD-26/00001")},
        {"date_comptable", QStringLiteral("2026-02-03")},
        {"journal_id", QStringLiteral("0190a1b2-0c01-7000-8002-000000000001")},
        {"libelle", QStringLiteral("Frais")},
        {"saisie", QStringLiteral("true")},
        {"anouveaux", QStringLiteral("false")},
        {"contrepassation_id", QStringLiteral("0190a1b2-0c01-7000-8003-000000000002")},
        {"contrepassation_periode_id", QLatin1String(POuvert)},
        {"remplacement_id", QString()},
        {"piece_source_id", QString()},
        {"validee_le", QStringLiteral("2026-02-04 09:30:00")},
        {"validee_utilisateur", QStringLiteral("admin")},
        {"modele_id", QString()},
        {"document_id", QString()},
    };
    for (const Cle &c : cles)
        EXPECT_EQ(ComptaJson::Texte(piece, c.cle), c.valeur) << c.cle;
    ASSERT_TRUE(piece["ecritures"].is_array());
    // This has to be fatal, since the checks below index the first element.
    ASSERT_EQ(piece["ecritures"].size(), 2u);
    const TJsonValue &premiere = piece["ecritures"][0];
    EXPECT_EQ(ComptaJson::Texte(premiere, "compte"), QStringLiteral("62"));
    EXPECT_EQ(ComptaJson::Texte(premiere, "auxiliaire"), QStringLiteral("F1"));
    EXPECT_EQ(ComptaJson::Texte(premiere, "libelle"), QStringLiteral("Frais \"tenue\""));
    // Amounts leave the server as text with two decimals: 1500.5 becomes "1500.50" and 0 becomes
    // "0.00".
    EXPECT_EQ(ComptaJson::Texte(premiere, "debit"), QStringLiteral("1500.50"));
    EXPECT_EQ(ComptaJson::Texte(premiere, "credit"), QStringLiteral("0.00"));

    // The reversal names its source; a write raises the version token.
    const TJsonValue inverse = lire("0190a1b2-0c01-7000-8003-000000000002", TGUID::Empty());
    // The reversal's row holds just the id of its source; the number shown is read from the source
    // piece.
    EXPECT_EQ(ComptaJson::Texte(inverse, "piece_source_numero"), QStringLiteral("JOD-26/00001"));
    EXPECT_EQ(ComptaJson::Texte(inverse, "contrepassation_id"), QString());
    const QString version = ComptaJson::Texte(inverse, "version");
    // The statement sets no version itself, so a new token can come from nowhere but the server.
    // The check after it asks for a different token, not a greater one.
    db->ExecuteDirect(QStringLiteral("UPDATE comptapieces SET libelle = 'Contrepassation des frais' "
                                     "WHERE id = '0190a1b2-0c01-7000-8003-000000000002'"));
    EXPECT_NE(ComptaJson::Texte(lire("0190a1b2-0c01-7000-8003-000000000002", TGUID::Empty()), "version"),
              version);

    // Another period, or no such piece: no object.
    EXPECT_TRUE(lire("0190a1b2-0c01-7000-8003-000000000001", G(PClos)).is_null());
    EXPECT_TRUE(lire("0190a1b2-0c01-7000-8003-000000000009", TGUID::Empty()).is_null());
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    // The piece exists, so a missing right shows as an error with its message and not as the null
    // that an unknown piece gives.
    EXPECT_EQ(Refus([&] { lire("0190a1b2-0c01-7000-8003-000000000001", TGUID::Empty()); }),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
}

TEST_F(ComptaSession_, ArrayLiteralsReadBackOnTheServer) {
    // Each token is a trap for PostgreSQL's array syntax: quotes, commas and braces, a backslash,
    // an empty element, and the word NULL, which unquoted would be read as a null element.
    const QStringList jetons = {QStringLiteral(R"(12"},{"x)"), QStringLiteral(R"(a\b)"), QString(),
                                QStringLiteral("NULL")};
    // The literal travels as plain text and is cast on the server, so its own array parser reads
    // it. WITH ORDINALITY numbers the elements, which lets ORDER BY keep the order of the array.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT x, n FROM unnest(CAST(:t AS text) ::text[]) WITH ORDINALITY u(x, n) ORDER BY n"),
        true);
    q->ParamByName(QStringLiteral("t"))->SetAsString(ComptaJson::TableauTextes(jetons));
    q->Execute();
    QStringList relus;
    for (; !q->Eof(); q->Next()) {
        // Tested apart from the text because QString compares a null string and an empty one as
        // equal, so the list comparison would not show a lost empty element.
        EXPECT_FALSE(q->AsIsNull(0));
        relus << q->AsString(0);
    }
    EXPECT_EQ(relus, jetons);
}

} // namespace
