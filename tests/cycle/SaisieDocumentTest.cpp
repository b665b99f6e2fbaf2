// Typing in an article document as a shopkeeper does, over a real dossier and an offscreen
// window: a third party's code typed in the header's "Code tièrs", the article search of a line,
// and Escape in the line grid after its menu.

#include "tests/documents/DocArtTestSupport.h"

#include "documents/ListfactureView.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

namespace saisie_document {

void Traiter() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class SaisieDocument : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InfoUserDossier()->InfoUser().FAutoriStockNeg = true;
    }

    TGUID Tiers(const char *code, const char *nom, int typex) {
        const TGUID id = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into client (id, codeclient, raisonsociale, typex) "
                                                 "values (:id, :code, :nom, :t)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("code"))->SetAsString(QString::fromUtf8(code));
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->Execute();
        return id;
    }

    TFoKvDocArt *Editeur(const TGUID &cat, const TGUID &client) {
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        p.SetCodeCli(client);
        auto *w = static_cast<TFoKvDocArt *>(
            TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>()));
        w->resize(1024, 768);
        w->show();
        QApplication::setActiveWindow(w);
        Traiter();
        return w;
    }
};

// A code typed in the header and left with Enter or Tab makes its third party the document's, as
// the chooser does; an unknown code or a deleted third party's is refused in French and the
// document keeps its third party and its code.
TEST_F(SaisieDocument, AThirdPartyCodeTypedInTheHeaderFindsItAndAnUnknownOneIsRefused) {
    const TGUID cat = Categorie(1);
    const TGUID ancien = Tiers("C001", "Épicerie Amrani", 1);
    const TGUID nouveau = Tiers("C002", "Superette Benali", 1);
    Tiers("F001", "Fournisseur Saidi", 2);
    const TGUID supprime = Tiers("C009", "Ancien client", 1);
    Sql(QStringLiteral("update client set datesuppression = now() where id = :id"), supprime);
    const struct {
        const char *nom, *saisi;
        Qt::Key fin;
        bool change;
    } cas[] = {
        {"code d'un client, Entrée", "C002", Qt::Key_Return, true},
        {"en minuscules, Tab", "c002", Qt::Key_Tab, true},
        {"code inconnu", "ZZZ", Qt::Key_Return, false},
        {"tiers supprimé", "C009", Qt::Key_Return, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TFoKvDocArt *w = Editeur(cat, ancien);
        window = w;
        TFrBaseDocArt *f = w->Frame();
        ASSERT_NE(f, nullptr);
        TKvTextEdit *code = f->findChild<TKvTextEdit *>(QStringLiteral("Codeclient"));
        ASSERT_NE(code, nullptr);
        ASSERT_TRUE(code->isVisible());
        EXPECT_EQ(code->text(), QStringLiteral("C001"));
        ASSERT_FALSE(code->isReadOnly());
        const qsizetype avant = prompts.Asked().size();
        code->setFocus();
        Traiter();
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(code, QString::fromUtf8(c.saisi));
        QTest::keyClick(code, c.fin);
        Traiter();
        if (c.change) {
            EXPECT_EQ(prompts.Asked().size(), avant);
            EXPECT_EQ(f->InfoParams()->CodeCli(), nouveau);
            EXPECT_EQ(f->ModFact()->GetGuidField(f->ModFact()->Facture(), QStringLiteral("codecli_id")),
                      nouveau);
            EXPECT_EQ(code->text(), QStringLiteral("C002"));
            EXPECT_EQ(f->findChild<TKvTextEdit *>(QStringLiteral("RaisonSociale"))->text(),
                      QStringLiteral("Superette Benali"));
            EXPECT_TRUE(f->DocModified());
        } else {
            ASSERT_EQ(prompts.Asked().size(), avant + 1);
            EXPECT_EQ(prompts.Asked().last().Text,
                      QStringLiteral("Tiers introuvable : ") + QString::fromUtf8(c.saisi));
            EXPECT_EQ(f->InfoParams()->CodeCli(), ancien);
            EXPECT_EQ(f->ModFact()->GetGuidField(f->ModFact()->Facture(), QStringLiteral("codecli_id")),
                      ancien);
            EXPECT_EQ(code->text(), QStringLiteral("C001"));
        }
        // The client row is read, never written through the code editor.
        EXPECT_EQ(Texte(QStringLiteral("select string_agg(codeclient, ',' order by codeclient) from client")),
                  QStringLiteral("C001,C002,C009,F001"));
        delete window.data();
        Traiter();
    }
}

// The search of a line's code lists each article once, also one with lots: the lot is chosen in
// the line's own column, and a second row of the same code would look like a double.
TEST_F(SaisieDocument, TheArticleSearchListsAnArticleWithLotsOnce) {
    const TGUID cat = Categorie(1);
    const TGUID lots = Article("ART001");
    Article("ART002");
    for (const char *nom : {"L2026-001", "L2026-002"}) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lot (codeart_id, nom, numlot) values (:a, :n, :n)"), true);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(lots);
        q->ParamByName(QStringLiteral("n"))->SetAsString(QString::fromUtf8(nom));
        q->Execute();
    }
    TFoKvDocArt *w = Editeur(cat, TGUID());
    window = w;
    TFrBaseDocArt *f = w->Frame();
    ASSERT_NE(f, nullptr);
    if (Lignes(f).State() == dsBrowse)
        Lignes(f).Append();
    Traiter();
    Tkv7ListfactureView *v = f->view();
    v->SetFocusedColumn(v->ColonneParSuffixe(QStringLiteral("Col_Codeart"))->Column());
    QTableView *t = v->Table();
    t->edit(t->currentIndex());
    Traiter();
    auto *e = t->findChild<Tkv7ComboGrid *>();
    ASSERT_NE(e, nullptr);
    e->DropDown();
    Traiter();
    QStringList codes;
    for (int r = 0; r < e->View()->DataController()->RecordCount(); ++r)
        codes << e->View()->GetValueByColName(QStringLiteral("CODEARTICLE"), r).toString();
    EXPECT_EQ(codes, (QStringList{"ART001", "ART002"}));
}

} // namespace saisie_document
