// The statement of a treasury account also holds the money third parties' documents moved through
// a payment mode tied to the account: payments (of clients, suppliers, charges and employees) for
// their whole amount, invoices, credit notes and pay slips for what they record as paid at once,
// in on the debit side and out on the credit side. The same movements tell the third-party
// statement which account received a payment (tresormvt).

#include "data/KvPgSql.h"
#include "tests/treasury/TresorerieFixture.h"

using namespace tresorerie_essai;

namespace {

const char *const ModeBanque = "{00000000-0000-7000-800d-0000000000b1}";
const char *const ModeCaisse = "{00000000-0000-7000-800d-0000000000a1}";
const char *const ModeCredit = "{00000000-0000-7000-800d-0000000000c1}";

class MvtBanqueReglements : public TresorerieFixture {
protected:
    void SetUp() override {
        TresorerieFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "delete from reglement;"
            "insert into reglement (id, modereglement, codecompte_id) values"
            " ('00000000-0000-7000-800d-0000000000b1', 'Virement', '00000000-0000-7000-800a-00000000000b'),"
            " ('00000000-0000-7000-800d-0000000000a1', 'Espèces', '00000000-0000-7000-800a-00000000000a'),"
            " ('00000000-0000-7000-800d-0000000000c1', 'Crédit', null);"));
    }

    // A third party's document of a kind paid through a payment mode.
    TGUID Piece(int typex, double ttc, double paye, const char *mode, const char *numero, int joursAvant,
                bool supprime = false) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into facture (id, typex, codeperiode_id, numfact, datefact, ttc, montantpaye, "
                "codereglement_id, datesuppression) values (:id, :typex, :per, :num, "
                "date_trunc('day', localtimestamp) - make_interval(days => :jours), :ttc, :paye, "
                ":mode, case when :supprime then localtimestamp end)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("num"))->SetAsString(QString::fromUtf8(numero));
        q->ParamByName(QStringLiteral("jours"))->SetAsInteger(joursAvant);
        q->ParamByName(QStringLiteral("ttc"))->SetAsDouble(ttc);
        q->ParamByName(QStringLiteral("paye"))->SetAsDouble(paye);
        q->ParamByName(QStringLiteral("mode"))->SetAsGuid(G(mode));
        q->ParamByName(QStringLiteral("supprime"))->SetAsBoolean(supprime);
        q->Execute();
        return id;
    }

    struct TLigne {
        QString numfact;
        double debit, credit, soldefinal;
        bool operator==(const TLigne &) const = default;
    };
    QList<TLigne> Releve(const char *compte) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select numfact, debit, credit, soldefinal from calmvtbanque("
                           "jsonb_build_object('codetresor_id', CAST(CAST(:compte AS uuid) AS text), "
                           "'codeperiode_id', CAST(CAST(:per AS uuid) AS text)))"),
            true);
        q->ParamByName(QStringLiteral("compte"))->SetAsGuid(G(compte));
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        QList<TLigne> r;
        for (q->Execute(); !q->Eof(); q->Next())
            r.append({q->AsString(0), q->AsDouble(1), q->AsDouble(2), q->AsDouble(3)});
        return r;
    }
};

} // namespace

TEST_F(MvtBanqueReglements, PaymentsThroughAModeOfTheAccountAreItsMovements) {
    Document(InitB, 17, 1000, 0, 40, "SI-B");
    Piece(13, 300, 0, ModeBanque, "RC-1", 30);      // client payment: money in
    Piece(14, 120, 0, ModeBanque, "RF-1", 25);      // supplier payment: money out
    Piece(1, 500, 200, ModeBanque, "FA-V", 20);     // sale paid in part at once: what was paid comes in
    Piece(3, 400, 150, ModeBanque, "FA-A", 15);     // purchase paid in part: what was paid goes out
    Piece(2, 80, 80, ModeBanque, "AV-V", 10);       // sales credit note refunded: out
    Piece(4, 60, 60, ModeBanque, "AV-A", 9);        // purchase credit note refunded: in
    Piece(1, 700, 0, ModeBanque, "FA-0", 8);        // nothing paid: no movement
    Piece(13, 999, 0, ModeCaisse, "RC-A", 7);       // another account's mode
    Piece(13, 999, 0, ModeCredit, "RC-C", 6);       // a mode without account
    Piece(13, 999, 0, ModeBanque, "RC-X", 5, true); // deleted
    Piece(15, 90, 0, ModeBanque, "RCH-1", 4);       // charge payment: out
    Piece(16, 70, 0, ModeBanque, "REM-1", 3);       // employee payment: out
    Piece(22, 500, 100, ModeBanque, "LO-1", 2);     // rent paid in part at once: in
    Piece(20, 400, 400, ModeBanque, "PAIE-1", 1);   // pay slip paid at once: out
    const QList<TLigne> attendu{{"SI-B", 1000, 0, 1000}, {"RC-1", 300, 0, 1300}, {"RF-1", 0, 120, 1180},
                                {"FA-V", 200, 0, 1380},  {"FA-A", 0, 150, 1230}, {"AV-V", 0, 80, 1150},
                                {"AV-A", 60, 0, 1210},   {"RCH-1", 0, 90, 1120}, {"REM-1", 0, 70, 1050},
                                {"LO-1", 100, 0, 1150},  {"PAIE-1", 0, 400, 750}};
    EXPECT_EQ(Releve(CompteB), attendu);
    ASSERT_EQ(Releve(CompteA).size(), 1);
    EXPECT_EQ(Releve(CompteA)[0], (TLigne{"RC-A", 999, 0, 999}));
}

TEST_F(MvtBanqueReglements, TheAccountADocumentReachedIsFoundByItsMovement) {
    const TGUID regl = Piece(13, 300, 0, ModeBanque, "RC-1", 3);
    const TGUID credit = Piece(13, 300, 0, ModeCredit, "RC-C", 3);
    const TGUID oper = Document(OperA, 18, 50, 0, 2, "OP-A");
    const QString sql = QStringLiteral("select codetresor_id::text from tresormvt where codefact_id = :id");
    EXPECT_EQ(Texte(sql, regl), QStringLiteral("00000000-0000-7000-800a-00000000000b"));
    EXPECT_EQ(Texte(sql, oper), QStringLiteral("00000000-0000-7000-800a-00000000000a"));
    EXPECT_TRUE(Texte(sql, credit).isEmpty());
}
