// The accounting number of a treasury operation as its record shows it: a new operation takes its
// account's number; a stored one shows its own, or, when it has none, its account's number as the
// editor's hint, so that the record never shows an empty account where one applies.

#include "treasury/FicheBanque.h"

#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7PopupEditComptable.h"
#include "tests/treasury/TresorerieFixture.h"

using namespace tresorerie_essai;

namespace {

class FicheBanqueCompte : public TresorerieFixture {
protected:
    Tkv7DBPopupEditComptable *NoCompte(const TGUID &doc) {
        TBanqueInfoParams p;
        p.ChangeCat(G(OperB));
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(G(Magasin1));
        auto *w =
            TFoBase::Create<TFoKvFicheBanque>(nullptr, &p, false, InfoParamsClassOf<TBanqueInfoParams>());
        fenetres << w;
        QCoreApplication::processEvents();
        return w->findChild<Tkv7DBPopupEditComptable *>(QStringLiteral("CPNOCOMPTE"));
    }
};

} // namespace

TEST_F(FicheBanqueCompte, TheRecordShowsTheOperationsNumberOrItsAccounts) {
    struct Cas {
        const char *nom;
        bool nouveau;
        const char *stocke;
        QString texte, indice;
    };
    const Cas cas[] = {
        {"new operation: the account's number", true, "", QStringLiteral("512000"), QString()},
        {"stored with its own number", false, "401000", QStringLiteral("401000"), QString()},
        {"stored without number: the account's as a hint", false, "", QString(), QStringLiteral("512000")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TGUID doc;
        if (!c.nouveau) {
            doc = Document(OperB, 18, 10, 0);
            auto q = TKvPgSql::CreateWrite(QStringLiteral("update facture set cpnumero = :n where id = :id"),
                                           true);
            q->ParamByName(QStringLiteral("n"))->SetAsString(QString::fromLatin1(c.stocke));
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
            q->Execute();
        }
        Tkv7DBPopupEditComptable *e = NoCompte(doc);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), c.texte);
        EXPECT_EQ(e->placeholderText(), c.indice);
    }
}
