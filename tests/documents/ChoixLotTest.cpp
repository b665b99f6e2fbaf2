// The lots list reached through the window registry: the article and brand go into the window's
// parameters, and the lot it confirms comes back (none when it is cancelled).

#include "documents/ListeLotsInfoParams.h"
#include "documents/ModuleListFacture.h"
#include "platform/Inscription.h"
#include "tests/framework/FormesTestSupport.h"

#include <gtest/gtest.h>

// The lots list window as the registry knows it (by its class name).
class TfoKvListeLots : public TFenetreTest<TListeLotsInfoParams, 0> {
public:
    using TFenetreTest::TFenetreTest;
};

namespace {

const TInscription gInscription([] {
    InscrireFenetre("{D34C286E-E4F5-441C-9287-65851D999459}", FormeClasseOf<TfoKvListeLots>(),
                    InfoParamsClassOf<TListeLotsInfoParams>());
});

TEST(ChoixLot, TheRegistrysLotsListReceivesTheArticleAndGivesTheLot) {
    const TGUID art = TGUID::New(), marque = TGUID::New(), lot = TGUID::New();
    for (const bool confirme : {true, false}) {
        SCOPED_TRACE(confirme ? "confirmed" : "cancelled");
        TGUID vuArt, vuMarque;
        RepondreAuDialogue([&](TFoBase *d) {
            auto *p = dynamic_cast<TListeLotsInfoParams *>(d->InfoParams());
            ASSERT_NE(p, nullptr);
            vuArt = p->codeart;
            vuMarque = p->codemark;
            p->SetId(lot);
            d->SetModalResult(confirme ? mrOk : mrCancel);
        });
        EXPECT_EQ(ChoisirLotParFenetre(art, marque), confirme ? lot : TGUID());
        EXPECT_EQ(vuArt, art);
        EXPECT_EQ(vuMarque, marque);
    }
}

} // namespace
