// The article list's layout from one opening to the next, over a real dossier, offscreen: the
// filter panel folded or not, and the basket's height, which the splitter above it sets while the
// list takes the rest of the window.
#include "stock/ListeArticle.h"

#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// The connection's user owns the window settings; one article for the basket.
const char *const Donnees =
    "DELETE FROM saveparamfenetres; DELETE FROM mvtstockart; DELETE FROM article;"
    "INSERT INTO utilisateurs (id, username, nom, actif) SELECT md5('U')::uuid, current_user, 'Moi', true"
    " WHERE public.get_current_user_id() IS NULL;"
    "INSERT INTO catarticle (id, categorie, typex) VALUES (md5('CD')::uuid, 'Produits', 1)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO article (id, codecat_id, typex, codearticle, designation) VALUES"
    " (md5('D1')::uuid, md5('CD')::uuid, 1, 'D1', 'Article un');";

class ListeArticleDisposition : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(Donnees));
        SessionRights::SetNoSession();
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    void TearDown() override {
        delete window.data();
        PgDossierTest::TearDown();
    }

    TFrKvListeArticle *Ouvrir() {
        TListeArticleInfoParams p;
        p.SetTypeOper(200);
        window = TFoBase::Create<TFoKvListeArticle>(nullptr, &p, false,
                                                    InfoParamsClassOf<TListeArticleInfoParams>());
        QCoreApplication::processEvents();
        return static_cast<TFrKvListeArticle *>(window->GetFrame());
    }
    // Closing writes the window's settings.
    void Fermer() {
        window->close();
        delete window.data();
        QCoreApplication::processEvents();
    }

    QPointer<TFoBase> window;
};

TEST_F(ListeArticleDisposition, TheFilterPanelAndTheBasketHeightAreRememberedFromOneOpeningToTheNext) {
    const struct {
        const char *nom;
        bool replie;
        int glissement; // the splitter dragged by so many pixels (up: the basket grows)
        int hauteur;    // the basket's height then
    } cas[] = {
        {"panneau replié, panier agrandi", true, -60, 240},
        {"panneau déplié, panier réduit", false, 50, 130},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        db->ExecuteDirect(QStringLiteral("DELETE FROM saveparamfenetres"));
        TFrKvListeArticle *f = Ouvrir();
        ASSERT_TRUE(f->Panneau()->Expanded());
        f->view()->SetFocusedRecordIndex(0);
        f->AddSelectionToPanier();
        ASSERT_EQ(f->LignesPanier(), 1);
        f->Panneau()->SetExpanded(!c.replie);
        f->SepSelection()->DragBy(c.glissement);
        EXPECT_EQ(f->ItmgridSelect()->Size(), c.hauteur);
        Fermer();

        // Reopened with an empty basket: hidden, its height kept for when it shows again, the
        // list filling the window meanwhile.
        f = Ouvrir();
        EXPECT_EQ(f->Panneau()->Expanded(), !c.replie);
        EXPECT_FALSE(f->ItmgridSelect()->Visible());
        EXPECT_EQ(f->ItmgridSelect()->Size(), c.hauteur);
        f->view()->SetFocusedRecordIndex(0);
        f->AddSelectionToPanier();
        EXPECT_TRUE(f->ItmgridSelect()->Visible());
        EXPECT_EQ(f->ItmgridSelect()->Size(), c.hauteur);
        Fermer();
    }
}

} // namespace
