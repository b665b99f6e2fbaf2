// Typing in an article document as a shopkeeper does, over a real dossier and an offscreen
// window: a third party's code typed in the header's "Code tièrs", the article search of a line,
// and Escape in the line grid and its menu.

#include "tests/documents/DocArtTestSupport.h"

#include "documents/ListfactureView.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"

#include <QtGui/QContextMenuEvent>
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

// The search of a line's code shows the lot of each row of an article with lots: the article's
// own row and one per lot are told apart, never two rows that read alike.
TEST_F(SaisieDocument, TheArticleSearchTellsTheRowsOfAnArticleWithLotsApart) {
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
    // What each row shows.
    QStringList lignes;
    const std::vector<TGridColumn *> visibles = e->View()->VisibleColumns();
    for (int r = 0; r < e->View()->DataController()->RecordCount(); ++r) {
        QStringList cellules;
        for (TGridColumn *c : visibles) {
            const QString nom = c->Name().mid(e->View()->objectName().size());
            if (nom == QLatin1String("CODEARTICLE") || nom == QLatin1String("LOT"))
                cellules << e->View()->GetValueByColName(nom, r).toString();
        }
        lignes << cellules.join(QLatin1Char('/'));
    }
    EXPECT_EQ(lignes, (QStringList{"ART001/", "ART001/L2026-001", "ART001/L2026-002", "ART002/"}));
}

// Escape after the lines' menu: the first one closes the menu only; the next one, with no cell
// being edited (the menu took what the cell held), goes to the window, which closes through its
// save question; while a cell's editor is open, Escape takes back that cell only.
TEST_F(SaisieDocument, EscapeAfterTheLinesMenuClosesTheMenuOnly) {
    const TGUID cat = Categorie(1);
    const TGUID art = Article("ART001");
    TFoKvDocArt *w = Editeur(cat, TGUID());
    window = w;
    TFrBaseDocArt *f = w->Frame();
    ASSERT_NE(f, nullptr);
    if (Lignes(f).State() == dsInsert)
        Lignes(f).Cancel();
    Ligne(f, art, 2, 100);
    Traiter();
    Tkv7ListfactureView *v = f->view();
    QTableView *t = v->Table();
    t->setFocus();
    v->DataController()->SetFocusedRowIndex(0);
    v->SetFocusedColumn(v->FColQuantite->Column());
    Traiter();
    auto taper = [&](const char *AQuantite) {
        t->edit(t->currentIndex());
        Traiter();
        QWidget *editeur = QApplication::focusWidget();
        ASSERT_NE(editeur, nullptr);
        QTest::keyClick(editeur, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editeur, QString::fromUtf8(AQuantite));
        Traiter();
    };
    taper("7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Traiter();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("quantite"))->AsFloat(), 2);

    // The menu of the lines, as a right click opens it, closed by Escape.
    taper("5");
    QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(20, 10),
                           t->viewport()->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(t->viewport(), &clic);
    Traiter();
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(qobject_cast<QMenu *>(menu), nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    Traiter();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("quantite"))->AsFloat(), 5);

    prompts.Add(TPromptResult::Cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Traiter();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Voulez-vous enregistrer les modifications apportées au document?"));
    EXPECT_TRUE(w->isVisible());
}

// In a purchase receipt, Home brings the focus back to the start of the line, where a code typed
// is taken whole by the code cell.
TEST_F(SaisieDocument, HomeThenACodeTypedInAReceiptLineFindsTheArticle) {
    Article("CAFE");
    TFoKvDocArt *w = Editeur(Categorie(3), TGUID());
    window = w;
    TFrBaseDocArt *f = w->Frame();
    ASSERT_NE(f, nullptr);
    Tkv7ListfactureView *v = f->view();
    v->Table()->setFocus();
    v->SetFocusedColumn(v->FColQuantite->Column());
    Traiter();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    Traiter();
    for (const QChar c : QStringLiteral("CAFE")) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
        Traiter();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Traiter();
    EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
    EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("codearticle"))->AsString(), QStringLiteral("CAFE"));
}

} // namespace saisie_document
