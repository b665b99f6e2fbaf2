// The sales cycle as a shopkeeper types it, over a real dossier and offscreen windows: a new
// invoice for a client, three lines typed by their codes (the second and third added with Down on
// the last line), a quantity changed, the stock check that a receipt saved in another editor
// satisfies, one click on "Sauver", then the invoice reopened from the sales document list by a
// double click with the same number, lines, totals and stamp duty. The article chooser that F5
// opens from a line, as the user sees it and types in it.

#include "tests/documents/DocArtTestSupport.h"

#include "documents/ListfactureView.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridTableView.h"
#include "stock/ListeArticle.h"
#include "tests/framework/FormesTestSupport.h"
#include "treasury/ListeFactures.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

namespace {

void Traiter() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The widget that receives the keys: the cell editor when one is open, else the grid.
QWidget *Clavier(QWidget *AWindow) {
    QWidget *w = QApplication::focusWidget();
    return w ? w : AWindow->focusWidget();
}

void Touche(QWidget *AWindow, Qt::Key AKey) {
    QTest::keyClick(Clavier(AWindow), AKey);
    Traiter();
}

// Each key goes to the widget that has the focus when it is pressed, as on a keyboard.
void Taper(QWidget *AWindow, const QString &ATexte) {
    for (const QChar c : ATexte) {
        QTest::keyClicks(Clavier(AWindow), QString(c));
        Traiter();
    }
}

class CycleVente : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin("TRUNCATE mvtstockart, compteur_code, listprix");
        Sql(QStringLiteral("insert into magazin (id, tag) values (:id, 'BLI')"), magasin);
        Sql(QStringLiteral("insert into catstock (id, categorie) values (:id, 'Stock')"), stock);
    }
    void TearDown() override {
        // The document the list opened: a window deleted takes its own popups with it.
        QList<QPointer<TFoBase>> ouvertes;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fo = dynamic_cast<TFoBase *>(w); fo && w != window.data())
                ouvertes << fo;
        for (const QPointer<TFoBase> &fo : ouvertes)
            delete fo.data();
        DocArtFixture::TearDown();
    }

    TGUID ArticleVendu(const char *code, double prix, double stockInitial) {
        const TGUID id = Article(code);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into listprix (codecat_id, codeart_id, prix, dateprix) "
                           "values (:c, :a, :p, now() - interval '1 day')"),
            true);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(tarif);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("p"))->SetAsDouble(prix);
        q->Execute();
        if (stockInitial > 0)
            Entree(id, stockInitial);
        return id;
    }
    // The goods that a saved receipt brings into the store, as the dossier server writes them.
    void Entree(const TGUID &art, double quantite) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, quantite) "
                "values (:s, :p, :m, :a, :q)"),
            true);
        q->ParamByName(QStringLiteral("s"))->SetAsGuid(stock);
        q->ParamByName(QStringLiteral("p"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(magasin);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(art);
        q->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
        q->Execute();
    }
    double Mouvements(const TGUID &art) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select coalesce(sum(quantite), 0) from mvtstockart where codeart_id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(art);
        q->Execute();
        return q->AsFloat64(0);
    }

    TFoKvDocArt *Editeur(const TGUID &cat, const TGUID &client, const TGUID &mode) {
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        p.SetCatStock(stock);
        p.SetTarif(tarif);
        p.SetCodeCli(client);
        p.SetCodereglement(mode);
        auto *w = static_cast<TFoKvDocArt *>(
            TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>()));
        w->resize(1024, 768);
        w->show();
        QApplication::setActiveWindow(w);
        Traiter();
        return w;
    }

    // The lines as "code=quantity" in order.
    static QStringList LignesDe(TFrBaseDocArt *f) {
        QStringList r;
        f->modListfact()->ScanRecords([&] {
            r << Lignes(f).FieldByName(QStringLiteral("codearticle"))->AsString() + QLatin1Char('=') +
                     QString::number(Lignes(f).FieldByName(QStringLiteral("quantite"))->AsFloat());
        });
        return r;
    }

    // Types a code in the "Code" cell of the focused line, as a user does, and Enter.
    void TaperCode(QWidget *w, Tkv7ListfactureView *vue, const QString &ACode) {
        vue->SetFocusedColumn(vue->ColonneParSuffixe(QStringLiteral("Col_Codeart"))->Column());
        Traiter();
        Taper(w, ACode);
        Touche(w, Qt::Key_Return);
    }

    const TGUID stock = TGUID::New(), tarif = TGUID::New();
};

TEST_F(CycleVente, AnInvoiceTypedByKeysIsSavedWithOneClickAndReopenedFromTheList) {
    const TGUID cat = Categorie(1);
    Exec("update catfacture set fmtcode = 'FV@yy/#####', usecompteur = true, flgtva = true, flgtimbre = true "
         "where typex = 1");
    Exec("insert into compteur_code (noeud, fmt, tag, annee, valeur) "
         "values ('', 'FV@yy/#####', '', extract(year from now())::integer, 60)");
    const TGUID client = TGUID::New();
    Sql(QStringLiteral("insert into client (id, raisonsociale, typex) values (:id, 'Épicerie Amrani', 1)"),
        client);
    const TGUID especes = Mode("Espèces", true, false);
    ArticleVendu("CAFE", 250, 20);
    ArticleVendu("SUCRE", 90, 20);
    const TGUID the = ArticleVendu("THE", 400, 0);

    TFoKvDocArt *w = Editeur(cat, client, especes);
    window = w;
    TFrBaseDocArt *f = w->Frame();
    ASSERT_NE(f, nullptr);
    Tkv7ListfactureView *vue = f->view();
    ASSERT_NE(vue, nullptr);
    const QString numeroAffiche = f->ModFact()->Facture()->FieldByName(QStringLiteral("NUMFACT"))->AsString();
    EXPECT_TRUE(numeroAffiche.endsWith(QStringLiteral("/00061"))) << numeroAffiche.toStdString();

    // Three lines by their codes; Down on the last line gives the next empty line.
    vue->Table()->setFocus();
    TaperCode(w, vue, QStringLiteral("CAFE"));
    Touche(w, Qt::Key_Down);
    TaperCode(w, vue, QStringLiteral("SUCRE"));
    Touche(w, Qt::Key_Down);
    TaperCode(w, vue, QStringLiteral("THE"));
    // The typed codes stay in their cells (the cell shows the line's code).
    QStringList codes;
    f->modListfact()->ScanRecords(
        [&] { codes << Lignes(f).FieldByName(QStringLiteral("codearticle"))->AsString(); });
    ASSERT_EQ(codes, (QStringList{"CAFE", "SUCRE", "THE"}));

    // The quantities typed in their cells, the second one changed from 1 to 4; the last is left
    // in its cell editor, not yet committed.
    auto quantite = [&](int ARow, const QString &AValeur, bool AEntree) {
        vue->DataController()->SetFocusedRowIndex(ARow);
        vue->SetFocusedColumn(vue->FColQuantite->Column());
        Traiter();
        QWidget *editeur = Clavier(w);
        ASSERT_NE(editeur, nullptr);
        QTest::keyClick(editeur, Qt::Key_A, Qt::ControlModifier);
        Taper(w, AValeur);
        if (AEntree)
            Touche(w, Qt::Key_Return);
    };
    quantite(0, QStringLiteral("1"), true);
    quantite(1, QStringLiteral("1"), true);
    quantite(2, QStringLiteral("1"), true);
    ASSERT_EQ(LignesDe(f), (QStringList{"CAFE=1", "SUCRE=1", "THE=1"}));
    quantite(1, QStringLiteral("4"), false);

    // One click on "Sauver" while the cell is still being typed in: the tea is short of stock.
    TBarItem *sauver = f->BarItem(QStringLiteral("btSauveDoc"));
    ASSERT_TRUE(sauver->QtAction()->isEnabled()) << "typing in a cell marks the document modified";
    prompts.Add(TPromptResult::OK);
    sauver->QtAction()->trigger();
    Traiter();
    ASSERT_FALSE(prompts.Asked().isEmpty());
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Erreur stock négative\r\nLigne 3 : THE Désignation THE (stock 0, quantité 1)"));
    EXPECT_EQ(LignesDe(f), (QStringList{"CAFE=1", "SUCRE=4", "THE=1"}))
        << "the typed quantity reached the line";
    EXPECT_TRUE(f->InfoParams()->IsNewDoc());

    // A receipt of tea saved in another editor meanwhile.
    {
        TFoKvDocArt *r = Editeur(Categorie(3), TGUID(), TGUID());
        TFrBaseDocArt *reception = r->Frame();
        ASSERT_NE(reception, nullptr);
        if (Lignes(reception).State() == dsInsert)
            Lignes(reception).Cancel();
        Ligne(reception, the, 10, 300);
        ASSERT_TRUE(reception->SauverFiche());
        if (Mouvements(the) < 10)
            Entree(the, 10); // what the server does when it does not move stock itself yet
        delete r;
        QApplication::setActiveWindow(w);
        Traiter();
    }

    const int avant = prompts.Asked().size();
    ASSERT_TRUE(sauver->QtAction()->isEnabled());
    sauver->QtAction()->trigger();
    Traiter();
    EXPECT_EQ(prompts.Asked().size(), avant)
        << (prompts.Asked().isEmpty() ? "" : prompts.Asked().last().Text.toStdString());
    ASSERT_FALSE(f->InfoParams()->IsNewDoc());
    const TGUID id = f->InfoParams()->Id();
    const QString numero = f->ModFact()->Facture()->FieldByName(QStringLiteral("NUMFACT"))->AsString();
    EXPECT_EQ(numero, numeroAffiche) << "the number shown while editing is the one saved";
    const double ttc = Entete(f, "ttc"), timbre = Entete(f, "timbre"), ht = Entete(f, "montantht");
    EXPECT_DOUBLE_EQ(ht, 250 + 4 * 90 + 400);
    EXPECT_GT(timbre, 0) << "cash pays the stamp duty";
    delete window.data();
    Traiter();

    // Reopened from the sales document list by a double click on its row, nothing ticked.
    TListeFacturesInfoParams lp;
    lp.SetTypeOper(101);
    QPointer<TFoBase> liste = TFoBase::Create<TFoKvListeFactures>(
        nullptr, &lp, false, InfoParamsClassOf<TListeFacturesInfoParams>());
    auto *fl = static_cast<TFrKvListeFactures *>(liste->GetFrame());
    ASSERT_NE(fl, nullptr);
    // The window shows at once and its rows come with the server's answer.
    liste->show();
    while (fl->EnChargement())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    TKv7PgSqlGridView *v = fl->view();
    int ligne = -1;
    for (int r = 0; r < v->DataController()->RecordCount(); ++r)
        if (v->GetValueByColName(QStringLiteral("NUMFACT"), r).toString() == numero)
            ligne = r;
    ASSERT_GE(ligne, 0);
    v->DataController()->SetFocusedRecordIndex(ligne);
    const int questions = prompts.Asked().size();
    fl->OnDoubleClick(Qt::LeftButton);
    Traiter();
    EXPECT_EQ(prompts.Asked().size(), questions) << "one document opens without a question";
    TFoKvDocArt *rouvert = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<TFoKvDocArt *>(t); d && d->Frame() && d->Frame()->InfoParams()->Id() == id)
            rouvert = d;
    ASSERT_NE(rouvert, nullptr);
    TFrBaseDocArt *g = rouvert->Frame();
    EXPECT_EQ(g->ModFact()->Facture()->FieldByName(QStringLiteral("NUMFACT"))->AsString(), numero);
    if (Lignes(g).State() == dsInsert)
        Lignes(g).Cancel();
    EXPECT_EQ(LignesDe(g), (QStringList{"CAFE=1", "SUCRE=4", "THE=1"}));
    EXPECT_DOUBLE_EQ(Entete(g, "montantht"), ht);
    EXPECT_DOUBLE_EQ(Entete(g, "ttc"), ttc);
    EXPECT_DOUBLE_EQ(Entete(g, "timbre"), timbre);
    delete liste.data();
}

// Bad input typed in the line grid gets a French message naming the column, and the line keeps
// what it had; an unknown code says so and stays in its cell to be corrected.
TEST_F(CycleVente, BadInputInTheLinesIsRefusedWithAMessageAndNothingIsLost) {
    const TGUID cat = Categorie(1);
    ArticleVendu("CAFE", 250, 20);
    TFoKvDocArt *w = Editeur(cat, TGUID(), TGUID());
    window = w;
    TFrBaseDocArt *f = w->Frame();
    ASSERT_NE(f, nullptr);
    Tkv7ListfactureView *vue = f->view();
    vue->Table()->setFocus();

    // An unknown code.
    TaperCode(w, vue, QStringLiteral("ZZZ"));
    ASSERT_FALSE(prompts.Asked().isEmpty());
    EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Article introuvable : ZZZ"));
    auto *code = qobject_cast<QLineEdit *>(Clavier(w));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->text(), QStringLiteral("ZZZ"));
    code->clear();
    TaperCode(w, vue, QStringLiteral("CAFE"));
    ASSERT_EQ(Lignes(f).FieldByName(QStringLiteral("codearticle"))->AsString(), QStringLiteral("CAFE"));
    const double prix = Lignes(f).FieldByName(QStringLiteral("prixuht"))->AsFloat();
    EXPECT_DOUBLE_EQ(prix, 250);

    struct Cas {
        const char *nom;
        Tkv7GridLFColumnn *colonne;
        const char *saisie;
        QString message; // empty: accepted
        double quantite, prixuht;
    };
    const QString qut = vue->FColQuantite->Column()->Caption(), pu = vue->FColPrix->Column()->Caption();
    const Cas cas[] = {
        {"letters in a quantity", vue->FColQuantite, "abc",
         QStringLiteral("Valeur numérique non valide pour « %1 » : abc").arg(qut), 0, 250},
        {"a quantity", vue->FColQuantite, "3", QString(), 3, 250},
        {"a negative price", vue->FColPrix, "-178.5",
         QStringLiteral("« %1 » : un prix négatif n'est pas accepté (-178.5).").arg(pu), 3, 250},
        {"letters in a price", vue->FColPrix, "12x",
         QStringLiteral("Valeur numérique non valide pour « %1 » : 12x").arg(pu), 3, 250},
        {"a price", vue->FColPrix, "240", QString(), 3, 240},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const int avant = prompts.Asked().size();
        if (!c.message.isEmpty())
            prompts.Add(TPromptResult::OK);
        vue->DataController()->SetFocusedRowIndex(0);
        vue->SetFocusedColumn(c.colonne->Column());
        Traiter();
        QWidget *editeur = Clavier(w);
        ASSERT_NE(editeur, nullptr);
        QTest::keyClick(editeur, Qt::Key_A, Qt::ControlModifier);
        Taper(w, QString::fromLatin1(c.saisie));
        Touche(w, Qt::Key_Return);
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompts.Asked().size(), avant);
        } else {
            ASSERT_EQ(prompts.Asked().size(), avant + 1);
            EXPECT_EQ(prompts.Asked().last().Text, c.message);
        }
        EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("quantite"))->AsFloat(), c.quantite);
        EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("prixuht"))->AsFloat(), c.prixuht);
    }
}

// F5 on a line opens the article chooser: a window that fits the screen and shows at least ten
// rows with every code readable; text typed in "Chercher" goes there and filters the list; Enter
// takes the article found as a new line of the invoice.
TEST_F(CycleVente, TheArticleChooserShowsTenRowsAndFiltersWhatIsTyped) {
    const TGUID cat = Categorie(1);
    for (int i = 1; i <= 14; ++i)
        ArticleVendu(QStringLiteral("EPICE%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(), 10 + i,
                     5);
    const TGUID sucre = ArticleVendu("SUCRE-CRISTAL-1KG", 90, 20);
    TFoKvDocArt *w = Editeur(cat, TGUID(), TGUID());
    window = w;
    TFrBaseDocArt *f = w->Frame();
    ASSERT_NE(f, nullptr);
    Tkv7ListfactureView *vue = f->view();
    vue->Table()->setFocus();
    Traiter();

    bool vu = false;
    QSize taille;
    int lignesVisibles = 0;
    QString codeCoupe, saisi;
    QStringList trouves;
    RepondreAuDialogue([&](TFoBase *d) {
        vu = true;
        auto *choix = dynamic_cast<TFrKvListeArticle *>(d->GetFrame());
        if (!choix) {
            ADD_FAILURE() << "the chooser is the article list";
            d->SetModalResult(mrCancel);
            return;
        }
        Traiter();
        taille = d->size();
        const QRect ecran = d->screen()->availableGeometry();
        EXPECT_TRUE(ecran.size().expandedTo(taille) == ecran.size())
            << taille.width() << "x" << taille.height() << " on " << ecran.width() << "x" << ecran.height();
        QTableView *t = choix->view()->Table();
        const int hauteurLigne = t->verticalHeader()->defaultSectionSize();
        lignesVisibles = hauteurLigne > 0 ? t->viewport()->height() / hauteurLigne : 0;
        // Every code is shown whole, in a column that lies within the grid.
        int colonneCode = -1;
        for (int c = 0; c < t->model()->columnCount(); ++c)
            if (!t->isColumnHidden(c) &&
                t->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Code"))
                colonneCode = c;
        if (colonneCode < 0) {
            ADD_FAILURE() << "no Code column";
        } else {
            const int gauche = t->columnViewportPosition(colonneCode), largeur = t->columnWidth(colonneCode);
            EXPECT_GE(gauche, 0);
            EXPECT_LE(gauche + largeur, t->viewport()->width());
            for (int r = 0; r < t->model()->rowCount(); ++r) {
                const QString code = t->model()->index(r, colonneCode).data().toString();
                if (t->fontMetrics().horizontalAdvance(code) + 8 > largeur)
                    codeCoupe = code;
            }
        }

        // Typed in "Chercher", as on a keyboard.
        auto *chercher = choix->findChild<QLineEdit *>(QStringLiteral("TextSearch"));
        if (!chercher) {
            ADD_FAILURE() << "no search field";
            d->SetModalResult(mrCancel);
            return;
        }
        EXPECT_EQ(d->focusWidget(), chercher) << "the chooser opens in its search field, not its exercise";
        QTest::mouseClick(chercher, Qt::LeftButton);
        Traiter();
        if (auto *m = choix->findChild<QTimer *>(QStringLiteral("MinuterieRecherche")))
            m->setInterval(0); // the pause after the last key, without waiting for it
        Taper(d, QStringLiteral("sucre"));
        saisi = chercher->text();
        for (int i = 0; i < 10 && choix->view()->DataController()->RecordCount() != 1; ++i)
            Traiter();
        for (int r = 0; r < choix->view()->DataController()->RecordCount(); ++r)
            trouves << choix->view()->GetValueByColName(QStringLiteral("CODEARTICLE"), r).toString();
        // Enter takes the article found.
        Touche(d, Qt::Key_Return);
    });
    Touche(w, Qt::Key_F5);
    Traiter();
    ASSERT_TRUE(vu) << "F5 opens the chooser";
    EXPECT_GE(lignesVisibles, 10) << "window " << taille.width() << "x" << taille.height();
    EXPECT_EQ(codeCoupe, QString()) << "a code cut in its column";
    EXPECT_EQ(saisi, QStringLiteral("sucre"));
    EXPECT_EQ(trouves, QStringList{QStringLiteral("SUCRE-CRISTAL-1KG")});
    QList<TGUID> articles;
    f->modListfact()->ScanRecords([&] {
        const TGUID a = Lignes(f).FieldByName(QStringLiteral("codeart_id"))->AsGuid();
        if (!a.IsEmpty())
            articles << a;
    });
    EXPECT_EQ(articles, QList<TGUID>{sucre});
}

// In a purchase receipt, an unknown code is said by a box that takes the focus while it is shown,
// as a modal box does (the grid closes the cell editor then); Enter after the message and a
// code typed again work on, without touching the editor that went.
TEST_F(CycleVente, EnterAfterAnUnknownCodeInAReceiptLineIsSaidAgainWithoutACrash) {
    ArticleVendu("CAFE", 250, 0);
    TFoKvDocArt *w = Editeur(Categorie(3), TGUID(), TGUID());
    window = w;
    TFrBaseDocArt *f = w->Frame();
    ASSERT_NE(f, nullptr);
    Tkv7ListfactureView *vue = f->view();
    vue->Table()->setFocus();
    QStringList dits;
    Prompts::SetHandler([&](const TPromptRequest &r) {
        dits << r.Text;
        QPointer<QWidget> avant = QApplication::focusWidget();
        QWidget boite;
        boite.show();
        QApplication::setActiveWindow(&boite);
        boite.setFocus();
        Traiter();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boite.hide();
        QApplication::setActiveWindow(w);
        if (avant)
            avant->setFocus();
        return TPromptResult::OK;
    });
    TaperCode(w, vue, QStringLiteral("30"));
    EXPECT_EQ(dits, QStringList{QStringLiteral("Article introuvable : 30")});
    for (int i = 0; i < 3; ++i)
        Touche(w, Qt::Key_Return);
    vue->DataController()->SetFocusedRowIndex(0);
    TaperCode(w, vue, QStringLiteral("CAFE"));
    Traiter();
    Prompts::SetHandler({});
    EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("codearticle"))->AsString(), QStringLiteral("CAFE"));
}

// A delivery note numbered by its store: opened without a store, the editor settles on the
// dossier's store and shows the number of that store's counter, the one the save writes.
TEST_F(CycleVente, ADeliveryNoteShowsTheNumberItIsSavedUnder) {
    const TGUID cat = Categorie(1);
    Exec("update catfacture set fmtcode = 'BL@tag-#####', usecompteur = true, flgstknegatif = true "
         "where typex = 1");
    Exec("insert into compteur_code (noeud, fmt, tag, annee, valeur) values ('', 'BL@tag-#####', 'BLI', 0, "
         "6)");
    const TGUID client = TGUID::New();
    Sql(QStringLiteral("insert into client (id, raisonsociale, typex) values (:id, 'Épicerie Amrani', 1)"),
        client);
    const TGUID cafe = ArticleVendu("CAFE", 250, 20);
    Sql(QStringLiteral("delete from magazin where id <> :id"), magasin); // the dossier's one store
    TDocInfoParams p;
    p.ChangeCat(cat);
    p.SetCodePeriode(periode);
    p.SetCatStock(stock);
    p.SetTarif(tarif);
    p.SetCodeCli(client);
    p.SetCodereglement(Mode("Espèces", true, false));
    window = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
    window->show();
    Traiter();
    TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(window.data())->Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->InfoParams()->mag(), magasin) << "the dossier's one store";
    const QString affiche = f->ModFact()->Facture()->FieldByName(QStringLiteral("NUMFACT"))->AsString();
    EXPECT_EQ(affiche, QStringLiteral("BLBLI-00007"));
    if (Lignes(f).State() == dsInsert)
        Lignes(f).Cancel();
    Ligne(f, cafe, 1, 250);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Texte(QStringLiteral("select numfact from facture where id = '%1'")
                        .arg(GuidToText(f->InfoParams()->Id()))),
              affiche);
}

} // namespace
