// The line commands of the article document editor over a real dossier, with the stock area's
// windows stood in under their class names: captions and shortcuts, the context menu, the fills
// of the price and VAT columns, the price history, the lot, the article choice, the unit, merging
// duplicates and scanning on a read-only document.

#include "tests/documents/DocArtTestSupport.h"

#include "documents/ListfactureView.h"
#include "framework/ChampsLisibles.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/GridConditionalRules.h"
#include "framework/documents/CatFactureInfo.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/Fakes.h"

#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

// Parameters of the stood-in windows: every named field kept and read back.
class TParamsFenetreEssai : public TBasekvSqlGridInfoParams, public IChampsLisibles {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    // Names are lower-cased here and in Champ, so "CodeArt" and "codeart" reach the same entry,
    // and a second write under either spelling replaces the first.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override { Champs[ANom.toLower()] = AValeur; }
    // A name that was never set gives an invalid QVariant, which reads as 0 through toInt and as
    // an empty text through toString.
    QVariant Champ(const QString &ANom) const override { return Champs.value(ANom.toLower()); }
    // The named fields follow only when the source is of this same class; from another kind of
    // parameters the base part is taken and Champs keeps what it held.
    void assign(const TCustomInfoParams &info) override {
        TBasekvSqlGridInfoParams::assign(info);
        if (const auto *p = dynamic_cast<const TParamsFenetreEssai *>(&info))
            Champs = p->Champs;
    }
    // The tests also read and write this map directly, without the lower-casing of SetChamp, so
    // the keys they use must already be in lower case.
    QMap<QString, QVariant> Champs;
};

class TFoKvListePrix : public TFenetreTest<TParamsFenetreEssai, 1> {
public:
    using TFenetreTest::TFenetreTest;
};
class TFoKvFicheLot : public TFenetreTest<TParamsFenetreEssai, 2> {
public:
    using TFenetreTest::TFenetreTest;
};
class TFoKvListeArticle : public TFenetreTest<TParamsFenetreEssai, 3> {
public:
    using TFenetreTest::TFenetreTest;
};
class TFoTaFicheArticle : public TFenetreTest<TParamsFenetreEssai, 4> {
public:
    using TFenetreTest::TFenetreTest;
};

namespace {

// Handed over once, during static initialisation, and not per test. Each entry pairs a window
// class with TParamsFenetreEssai, which is what lets Params() find the named fields behind any of
// the four windows; a window added here with other parameters could not be used with it.
const TInscription gInscription([] {
    InscrireFenetre("{6B1D2C10-8E0A-4D7B-9C51-0A1B2C3D4E01}", FormeClasseOf<TFoKvListePrix>(),
                    InfoParamsClassOf<TParamsFenetreEssai>());
    InscrireFenetre("{6B1D2C10-8E0A-4D7B-9C51-0A1B2C3D4E02}", FormeClasseOf<TFoKvFicheLot>(),
                    InfoParamsClassOf<TParamsFenetreEssai>());
    InscrireFenetre("{6B1D2C10-8E0A-4D7B-9C51-0A1B2C3D4E03}", FormeClasseOf<TFoKvListeArticle>(),
                    InfoParamsClassOf<TParamsFenetreEssai>());
    InscrireFenetre("{6B1D2C10-8E0A-4D7B-9C51-0A1B2C3D4E04}", FormeClasseOf<TFoTaFicheArticle>(),
                    InfoParamsClassOf<TParamsFenetreEssai>());
});

TParamsFenetreEssai *Params(TFoBase *d) {
    return dynamic_cast<TParamsFenetreEssai *>(d->InfoParams());
}

class FrBaseDocArtMenusTest : public DocArtFixture {
protected:
    // The lines as "code=value of AChamp" in order.
    QStringList Valeurs(TFrBaseDocArt *f, const char *AChamp) {
        // ScanRecords makes each line current in turn and Lignes(f) reads that current line.
        // Values are compared as text, so a price of 11 on article A becomes "A=11".
        QStringList r;
        f->modListfact()->ScanRecords([&] {
            r << Lignes(f).FieldByName(QStringLiteral("codearticle"))->AsString() + QLatin1Char('=') +
                     Lignes(f).FieldByName(QLatin1String(AChamp))->AsString();
        });
        return r;
    }

    // A document of kind ATypeX with lines of A, B, C and D at price 10, their CUMP 11 to 14.
    TFrBaseDocArt *QuatreLignes(const TGUID &cat) {
        const char *codes[] = {"A", "B", "C", "D"};
        TGUID arts[4];
        for (int i = 0; i < 4; ++i)
            arts[i] = Article(codes[i]);
        TFrBaseDocArt *f = OuvrirArt(cat);
        for (int i = 0; i < 4; ++i) {
            Ligne(f, arts[i], 1, 10);
            Lignes(f).Edit();
            Lignes(f).FieldByName(QStringLiteral("cump"))->SetAsFloat(11 + i);
            Lignes(f).FieldByName(QStringLiteral("puachat"))->SetAsFloat(21 + i);
            Lignes(f).Post();
        }
        // Building the lines must not count as a user change: the tests read this flag afterwards
        // to see whether the command itself modified the document.
        f->SetModifiedByUser(false);
        return f;
    }

    // A saved and locked document of that category with one line of AArt: read-only.
    TFrBaseDocArt *LectureSeule(const TGUID &cat, int typex, const TGUID &AArt) {
        const TGUID doc = Document(cat, typex, true);
        // The line goes straight into the table before the editor opens, so it is loaded with the
        // document and not typed into one that refuses changes.
        auto l = TKvPgSql::CreateWrite(
            QStringLiteral("insert into listfacture (id, codefact_id, typex, codeart_id, quantite, nordre, "
                           "prixuht) values (:id, :d, :t, :a, 1, 1, 10)"),
            true);
        l->ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
        l->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
        l->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        l->ParamByName(QStringLiteral("a"))->SetAsGuid(AArt);
        l->Execute();
        TFrBaseDocArt *f = OuvrirArt(cat, doc);
        // The line commands work on the current line, so the only line is made current before the
        // document is handed over.
        Lignes(f).First();
        return f;
    }

    // Keeps the messages flagged as shown to the user, in order. Reports recorded without being
    // shown are dropped, so they do not upset a comparison with the expected messages.
    static QStringList Montres(const TErreursEnregistrees &AErreurs) {
        QStringList r;
        for (const auto &e : AErreurs.Rapports)
            if (e.Montre)
                r << e.Message;
        return r;
    }

    // Records are numbered from 0 in the order the lines were added, so {0, 2, 3} is A, C and D.
    // The old selection is cleared first, and an empty list therefore leaves nothing selected,
    // which the fill commands take as all lines.
    void Selectionner(TFrBaseDocArt *f, std::initializer_list<int> ARecords) {
        TGridDataController *dc = f->view()->DataController();
        dc->ClearSelection();
        for (const int r : ARecords)
            dc->SelectRecord(r, true);
    }
};

TEST_F(FrBaseDocArtMenusTest, CommandsCarryTheirTextsAndShortcutsAndTheMenuItsOrder) {
    TFrBaseDocArt *f = OuvrirArt(Categorie(1));
    ASSERT_NE(f, nullptr);
    struct Cas {
        const char *nom, *caption, *hint, *raccourci;
    };
    // Captions and hints are compared letter for letter, with accents and double blanks, so a text
    // changed in the editor has to be changed here as well. An empty last column means that the
    // command has no shortcut.
    const Cas cas[] = {
        {"btAddArticle", "Ajouter articles", "Inserer de nouveaux articles dans document", "F5"},
        {"btEditArticle", "Ficher article", "Editer la fiche de cet article", "F4"},
        {"btmvtStock", "Mouvment de stocks", "Mouvment de stocks", "F7"},
        {"btMvtStkcession", "Mouvemnt stock cession", "Mouvemnt stock cession", "Ctrl+F7"},
        {"btHistoPrix", "Historique des prix", "Historique des prix", "Ctrl+F8"},
        {"btAddLot", "Ajout lot", "Ajout lot", "F9"},
        {"btDelart", "Eff Article", "Effaccer les articles sélectionnés du document", "Ctrl+Del"},
        {"btaffartduplic", "Articles dupliqués", "Affchiher le articles dupliques", ""},
        {"btCompacter", "Compacter", "Compacter les articles en double", "Ctrl+Alt+C"},
        {"btExpandHeader", "Grille", "Agrandir la grille en masquant l'entete", ""},
        {"btCondition", "Condition", "appliquer un style de couleurs au conditions spefiés", ""},
        {"btRemplirColCump", "Remplir par le cump", "Remplir la colonne prix par le cump", "Alt+U"},
        {"btremplircolpuachat", "Remplir  par le prix achat", "Remplir la colonne prix par le prix achat",
         "Alt+A"},
        {"btremplircolvaleur", "Remplir par une valeur", "Remplir la colonne prix par une valeur", "Alt+V"},
        {"btremplirtva", "Remplir tva par une valeur", "Remplir la colonne tva par une valeur", "Ctrl+Alt+V"},
        {"btAddComposArt", "Articles composés", "Articles composés", "Ctrl+F5"},
        {"btTaxesAux", "Editer les taxes auxilliaires", "Editer les taxes auxilliaires", "Alt+T"},
        {"btAvoir", "Liste des doc liés  à l'avoir", "Liste des doc liés  à l'avoir", "Alt+R"},
        {"btConvQutCarton", "Convertir Qauntite en cartons", "Convertir Qauntite en cartons", "Alt+C"},
        {"btInvsigneQut", "Inverser le signes des quantités", "Inverser le signes des quantités", "Alt+I"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TBarItem *b = f->BarItem(QLatin1String(c.nom));
        // An assertion and not an expectation, because the item is dereferenced just below; a
        // missing command ends the test here, with its name given by the trace.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b->Hint(), QString::fromUtf8(c.hint));
        // toString without an argument gives the portable form, so "Ctrl+F7" is expected whatever
        // the platform or the language of the session.
        EXPECT_EQ(QKeySequence(b->ShortCut()).toString(), QString::fromLatin1(c.raccourci));
    }
    // These five keep their texts and shortcuts, checked above, while staying hidden. Hidden is
    // not the same as absent: all of them but btAvoir are still expected in the menu list below.
    for (const char *n : {"btAddComposArt", "btTaxesAux", "btAvoir", "btConvQutCarton", "btInvsigneQut"}) {
        EXPECT_EQ(f->BarItem(QLatin1String(n))->Visible(), ivNever) << n;
    }

    // The whole list is compared at once, so an item that is added, removed or moved shows up as a
    // difference.
    QStringList menu;
    for (int i = 0; i < f->MenuLignes()->ItemCount(); ++i)
        menu << f->MenuLignes()->Item(i)->Name();
    EXPECT_EQ(menu, (QStringList{
                        "btDelart",         "btEditArticle",       "btAddArticle",       "btUnite",
                        "btCompacter",      "btAddComposArt",      "btHistoPrix",        "btmvtStock",
                        "btMvtStkcession",  "btTaxesAux",          "btConvQutCarton",    "btInvsigneQut",
                        "btRemplirColCump", "btremplircolpuachat", "btremplircolvaleur", "btremplirtva",
                        "btFullScreen",     "bActualiser",         "ResertManager",      "btExpandHeader"}));
    // Separators are not among the named items, so they are counted on the Qt menu itself; each
    // isSeparator() adds 0 or 1.
    int separateurs = 0;
    for (QAction *a : f->MenuLignes()->Menu()->actions())
        separateurs += a->isSeparator();
    EXPECT_EQ(separateurs, 5);
}

TEST_F(FrBaseDocArtMenusTest, FillingThePriceAsksAboutTheSelectedLinesOrAllOfThem) {
    const TGUID cat = Categorie(1);
    const QString suite = QStringLiteral(" dans document\rConfirmer s.v.p !");
    struct Cas {
        const char *nom;
        const char *commande;
        // An initializer_list does not own its numbers. They live as long as the brace-initialised
        // array cas in this test, so do not return these rows or keep a copy of one beyond it.
        std::initializer_list<int> selection;
        TPromptResult reponse;
        QString question;
        QStringList prix;
    };
    // Common start of the questions asked by the CUMP fill. The rows add the middle part, which
    // depends on the selection: "3 articles", "1 article" in the singular, or all the articles
    // when nothing is selected.
    const QString cump =
        QStringLiteral("Modif les prix ht par le cump\rAttention vous êtes sur le point de ");
    // With records 0, 2 and 3 selected, A, C and D take their cump 11, 13 and 14 while B stays at
    // 10. With no selection all four lines are filled, here from puachat with 21 to 24. Answering
    // No leaves the four prices at 10.
    const Cas cas[] = {
        {"three selected",
         "btRemplirColCump",
         {0, 2, 3},
         TPromptResult::Yes,
         cump + QStringLiteral("modifer 3 articles") + suite,
         {"A=11", "B=10", "C=13", "D=14"}},
        {"one selected",
         "btRemplirColCump",
         {1},
         TPromptResult::Yes,
         cump + QStringLiteral("modifer 1 article") + suite,
         {"A=10", "B=12", "C=10", "D=10"}},
        {"none selected",
         "btremplircolpuachat",
         {},
         TPromptResult::Yes,
         QStringLiteral(
             "Modif les prix ht par le prix achat\rAttention vous êtes sur le point de modifier tous "
             "les aricles dans document\rConfirmer s.v.p !"),
         {"A=21", "B=22", "C=23", "D=24"}},
        {"answered No",
         "btRemplirColCump",
         {},
         TPromptResult::No,
         cump + QStringLiteral("modifier tous les aricles dans document\rConfirmer s.v.p !"),
         {"A=10", "B=10", "C=10", "D=10"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each row starts from a new document, since the previous one changed its prices. The
        // articles are emptied first because QuatreLignes creates the codes A to D again.
        ExecAdmin("TRUNCATE article, catarticle CASCADE");
        TFrBaseDocArt *f = QuatreLignes(cat);
        Selectionner(f, c.selection);
        // The answer has to be in place before the click, which asks its question and goes on at
        // once.
        TScriptedPrompts questions({c.reponse});
        f->BarItem(QLatin1String(c.commande))->Click();
        // Stops here unless exactly one question was asked, because entry 0 is read next.
        ASSERT_EQ(questions.Asked().size(), 1);
        EXPECT_EQ(questions.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(questions.Asked()[0].Text, c.question);
        EXPECT_EQ(Valeurs(f, "prixuht"), c.prix);
        // The flag was cleared by QuatreLignes, so true can only come from the fill, and a refused
        // question must leave it false.
        EXPECT_EQ(f->ModifiedByUser(), c.reponse == TPromptResult::Yes);
    }
}

TEST_F(FrBaseDocArtMenusTest, ValueAndVatFillsCheckWhatIsTypedBeforeChangingAnything) {
    const TGUID cat = Categorie(1);
    const TGUID tva17 = TGUID::New(), tva19 = TGUID::New();
    // Leaves 17 and 19 as the only rates, so that 18 is certain to have no category, whatever was
    // in the table before.
    ExecAdmin("TRUNCATE cattva CASCADE");
    Sql(QStringLiteral("insert into cattva (id, categorie, tva) values (:id, 'TVA 17', 17)"), tva17);
    Sql(QStringLiteral("insert into cattva (id, categorie, tva) values (:id, 'TVA 19', 19)"), tva19);
    const QString conseil =
        QStringLiteral(" Créer la catégorie dans Catégories TVA ou saisir un taux existant.");
    struct Cas {
        const char *nom;
        const char *commande;
        QString saisie; // empty: the input is cancelled
        QString erreur;
        const char *champ;
        QStringList attendu;
    };
    // The VAT rows frame the tolerance of the rate search: 17.00001 is taken as 17 and stored as
    // 17, while 17.001 is refused like 18. A refused or cancelled entry leaves every line as it
    // was, prices at 10 and VAT at 0.
    const Cas cas[] = {
        {"price", "btremplircolvaleur", QStringLiteral("7"), {}, "prixuht", {"A=7", "B=7", "C=7", "D=7"}},
        {"price cancelled", "btremplircolvaleur", {}, {}, "prixuht", {"A=10", "B=10", "C=10", "D=10"}},
        {"not a number",
         "btremplircolvaleur",
         QStringLiteral("sept"),
         QStringLiteral("Valeur incorrecte"),
         "prixuht",
         {"A=10", "B=10", "C=10", "D=10"}},
        {"VAT 17", "btremplirtva", QStringLiteral("17"), {}, "tva", {"A=17", "B=17", "C=17", "D=17"}},
        {"VAT 17.00001", "btremplirtva", FloatToStr(17.00001), {}, "tva", {"A=17", "B=17", "C=17", "D=17"}},
        {"VAT 18",
         "btremplirtva",
         QStringLiteral("18"),
         QStringLiteral("Aucune catégorie TVA pour le taux 18 %") + conseil,
         "tva",
         {"A=0", "B=0", "C=0", "D=0"}},
        {"VAT 17.001",
         "btremplirtva",
         FloatToStr(17.001),
         QStringLiteral("Aucune catégorie TVA pour le taux %1 %").arg(FloatToStr(17.001)) + conseil,
         "tva",
         {"A=0", "B=0", "C=0", "D=0"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ExecAdmin("TRUNCATE article, catarticle CASCADE");
        TFrBaseDocArt *f = QuatreLignes(cat);
        TScriptedPrompts questions;
        // A cancelled input needs one answer. Otherwise the script holds OK with the typed text
        // for the input, then Yes for the confirmation; a row refused for its value may leave that
        // Yes unused, since only prompts that were not foreseen are counted at the end.
        if (c.saisie.isEmpty()) {
            questions.Add(TPromptResult::Cancel);
        } else {
            questions.Add(TPromptResult::OK);
            questions.AddText(c.saisie);
            questions.Add(TPromptResult::Yes);
        }
        // Created just before the click, so that it records the errors of this command and none
        // from building the document.
        TErreursEnregistrees erreurs;
        f->BarItem(QLatin1String(c.commande))->Click();
        EXPECT_EQ(Montres(erreurs), c.erreur.isEmpty() ? QStringList() : QStringList{c.erreur});
        EXPECT_EQ(Valeurs(f, c.champ), c.attendu);
        // The right number in the tva column is not enough: the line must also point to the
        // category of 17, which matters above all for the row that typed 17.00001.
        if (QString::fromLatin1(c.champ) == QLatin1String("tva") && c.erreur.isEmpty()) {
            EXPECT_EQ(Lignes(f).FieldByName(QStringLiteral("codetva_id"))->AsGuid(), tva17);
        }
        EXPECT_EQ(questions.Unexpected().size(), 0);
    }

    // A read-only document refuses before anything is asked.
    const TGUID art = Article("R");
    TFrBaseDocArt *f = LectureSeule(cat, 1, art);
    ASSERT_TRUE(f->readonly());
    for (const char *commande : {"btremplircolvaleur", "btremplirtva", "btRemplirColCump"}) {
        SCOPED_TRACE(commande);
        // New recorders for each command, so that each one must give its own single message and
        // cannot pass on the message of the one before.
        TScriptedPrompts questions;
        TErreursEnregistrees erreurs;
        f->BarItem(QLatin1String(commande))->Click();
        EXPECT_TRUE(questions.Asked().isEmpty());
        EXPECT_EQ(Montres(erreurs), QStringList{QStringLiteral("Document en lecture seul")});
    }
}

TEST_F(FrBaseDocArtMenusTest, AHistoryPriceIsTakenOnlyWithATariffTheRightAndAnEditableDocument) {
    struct Cas {
        const char *nom;
        int typex;
        bool droit, lectureSeule;
        int genre;      // 0: the history does not open
        double attendu; // the line's price afterwards
    };
    // The window answers with a price in every row where it opens, so a price still at 10 means
    // that the editor declined it and not that none was offered. A sale takes 12.3456 as 12.35;
    // kind 3 opens the history with atype 2 but keeps its price; kind 7 opens nothing.
    const Cas cas[] = {
        {"sale", 1, true, false, 1, 12.35},        {"purchase: no tariff", 3, true, false, 2, 10},
        {"stock transfer", 7, true, false, 0, 10}, {"without Modiftarif", 1, false, false, 1, 10},
        {"read-only", 1, true, true, 1, 10},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ExecAdmin("TRUNCATE article, catarticle CASCADE");
        const TGUID cat = Categorie(c.typex);
        // Two decimals for the category: this is what turns the 12.3456 of the history into 12.35
        // on the line.
        Sql(QStringLiteral("update catfacture set arrondi = 2 where id = :id"), cat);
        // Starts from full access and changes Modiftarif alone, so the refused row can be put down
        // to that right. The entry is filed under the text of the category's id and set before the
        // document opens.
        TAccessCompe acces = FullAccessCompe();
        acces.Modiftarif = c.droit;
        group->entries[GuidToText(cat)] = acces;
        const TGUID art = Article("A");
        // The read-only document brings its line with it from LectureSeule; the editable one is
        // opened empty and gets the same article and price through the editor.
        TFrBaseDocArt *f = c.lectureSeule ? LectureSeule(cat, c.typex, art) : OuvrirArt(cat);
        if (!c.lectureSeule) {
            Ligne(f, art, 1, 10);
        }
        QMap<QString, QVariant> vus;
        bool ouvert = false;
        // An answer is prepared only when the window is expected, so the stock transfer row runs
        // with nothing waiting for a dialog.
        if (c.genre)
            RepondreAuDialogue([&](TFoBase *d) {
                ouvert = true;
                // Copied before prix is added, so vus holds only what the command passed to the
                // window and can still be read once the window has closed.
                vus = Params(d)->Champs;
                Params(d)->Champs[QStringLiteral("prix")] = 12.3456;
                d->SetModalResult(mrOk);
            });
        TScriptedPrompts questions;
        f->BarItem(QStringLiteral("btHistoPrix"))->Click();
        EXPECT_EQ(ouvert, c.genre != 0);
        if (c.genre) {
            EXPECT_EQ(vus.value(QStringLiteral("atype")).toInt(), c.genre);
            EXPECT_EQ(vus.value(QStringLiteral("codeart")).toString(), GuidToText(art));
        }
        EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("prixuht"))->AsFloat(), c.attendu);
        EXPECT_TRUE(questions.Asked().isEmpty());
    }
}

TEST_F(FrBaseDocArtMenusTest, F9OpensTheLineLotOrANewOneForItsArticleAndBrand) {
    const TGUID cat = Categorie(3);
    const TGUID art = Article("A"), lot = TGUID::New();
    // The subquery must return one row: it works because a single article exists at this point,
    // and PostgreSQL would raise an error with two.
    Sql(QStringLiteral("insert into lot (id, codeart_id, nom) values (:id, (select id from article), 'L1')"),
        lot);
    for (const bool avecLot : {true, false}) {
        SCOPED_TRACE(avecLot ? "line with a lot" : "line without a lot");
        TFrBaseDocArt *f = OuvrirArt(cat);
        ASSERT_TRUE(
            f->modListfact()->InsertOrUpdateArt(art, TGUID(), avecLot ? lot : TGUID(), 1, true, false));
        Lignes(f).Post();
        QMap<QString, QVariant> vus;
        // Starts as a random id and not an empty one. Empty is the expected result for a line
        // without a lot, so an empty start would let the check pass even if no window had opened.
        TGUID id = TGUID::New();
        RepondreAuDialogue([&](TFoBase *d) {
            vus = Params(d)->Champs;
            id = d->InfoParams()->Id();
            d->SetModalResult(mrCancel);
        });
        f->BarItem(QStringLiteral("btAddLot"))->Click();
        EXPECT_EQ(vus.value(QStringLiteral("codeart")).toString(), GuidToText(art));
        EXPECT_EQ(id, avecLot ? lot : TGUID());
    }
    // The lot popup's add button creates a new lot even on a line that has one.
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_TRUE(f->modListfact()->InsertOrUpdateArt(art, TGUID(), lot, 1, true, false));
    Lignes(f).Post();
    TGUID id = TGUID::New();
    RepondreAuDialogue([&](TFoBase *d) {
        id = d->InfoParams()->Id();
        d->SetModalResult(mrCancel);
    });
    // Called on the view and not through btAddLot: for the same line with a lot, the button opens
    // that lot, whereas this path must open the window with an empty id.
    f->view()->AjouterLot();
    EXPECT_EQ(id, TGUID());

    // No article on the line: nothing opens.
    f = OuvrirArt(cat);
    f->BarItem(QStringLiteral("btAddLot"))->Click();
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(FrBaseDocArtMenusTest, ArticlesChosenInTheListBecomeLines) {
    const TGUID cat = Categorie(1);
    const TGUID a = Article("A"), b = Article("B");
    // The chosen articles are put in the parameters in both passes; only the modal result differs,
    // so the cancelled pass shows that the editor goes by that result and not by the presence of a
    // list.
    for (const bool confirme : {true, false}) {
        SCOPED_TRACE(confirme ? "chosen" : "cancelled");
        TFrBaseDocArt *f = OuvrirArt(cat);
        QMap<QString, QVariant> vus;
        RepondreAuDialogue([&](TFoBase *d) {
            vus = Params(d)->Champs;
            // Each entry gives the article first and the quantity last, so A comes in with 2 and B
            // with 3, as the expected "A=2" and "B=3" show.
            Params(d)->Champs[QStringLiteral("codearts")] =
                QVariant::fromValue(QList<TInfoArticle>{{a, {}, {}, 2}, {b, {}, {}, 3}});
            d->SetModalResult(confirme ? mrOk : mrCancel);
        });
        // Called directly with the three search texts, which must reach the window in this order
        // as codearticle, des and ref.
        f->ChoixArticle(f->modListfact(), f->view(),
                        {QStringLiteral("A"), QStringLiteral("dés"), QStringLiteral("réf")});
        // Lets deferred work finish before the lines are read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(vus.value(QStringLiteral("codearticle")).toString(), QStringLiteral("A"));
        EXPECT_EQ(vus.value(QStringLiteral("des")).toString(), QStringLiteral("dés"));
        EXPECT_EQ(vus.value(QStringLiteral("ref")).toString(), QStringLiteral("réf"));
        QStringList attendu;
        if (confirme)
            attendu = QStringList{"A=2", "B=3"};
        QStringList lignes;
        f->modListfact()->ScanRecords([&] {
            // Lines without an article are passed over, so an empty entry line in the grid does
            // not count, and the cancelled pass is expected to give an empty list.
            if (!Lignes(f).FieldByName(QStringLiteral("codeart_id"))->AsGuid().IsEmpty())
                lignes << Lignes(f).FieldByName(QStringLiteral("codearticle"))->AsString() +
                              QLatin1Char('=') +
                              Lignes(f).FieldByName(QStringLiteral("quantite"))->AsString();
        });
        EXPECT_EQ(lignes, attendu);
    }
}

TEST_F(FrBaseDocArtMenusTest, UnitCompactAndScanOnTheWholeDocument) {
    const TGUID cat = Categorie(1);
    const TGUID a = Article("A"), b = Article("B");
    // B: 24 in the document's store, 12 to a carton.
    Sql(QStringLiteral("update article set qutcarton = 12 where id = :id"), b);
    const TGUID stock = TGUID::New();
    Sql(QStringLiteral("insert into catstock (id, categorie) values (:id, 'Stock')"), stock);
    auto m = TKvPgSql::CreateWrite(
        QStringLiteral("insert into mvtstockart (codeart_id, mag_id, catstock_id, quantite, datemvt) "
                       "values (:a, :m, :s, 24, localtimestamp - interval '1 day')"),
        true);
    m->ParamByName(QStringLiteral("a"))->SetAsGuid(b);
    m->ParamByName(QStringLiteral("m"))->SetAsGuid(magasin);
    m->ParamByName(QStringLiteral("s"))->SetAsGuid(stock);
    m->Execute();
    TFrBaseDocArt *f = OuvrirArt(cat);
    // Set before the lines are added, because the stock shown on B's line is the 24 recorded for
    // this stock category.
    f->InfoParams()->SetCatStock(stock);
    TScriptedPrompts questions({TPromptResult::Yes});
    // The two lines of A are kept apart by B, so compacting has to merge lines that are not
    // neighbours: 1 + 3 gives 4 on the first A, and B keeps its 2.
    Ligne(f, a, 1, 10);
    Ligne(f, b, 2, 10);
    Ligne(f, a, 3, 10);
    f->SetModifiedByUser(false);
    auto stockB = [&] {
        // Starts at -1 so that a missing line of B cannot be mistaken for a stock of 0.
        double v = -1;
        f->modListfact()->ScanRecords([&] {
            if (Lignes(f).FieldByName(QStringLiteral("codeart_id"))->AsGuid() == b)
                v = Lignes(f).FieldByName(QStringLiteral("stock"))->AsFloat();
        });
        return v;
    };
    EXPECT_EQ(stockB(), 24);

    // The unit cycles through pieces, cartons, sachets and pallets.
    TBarItem *unite = f->BarItem(QStringLiteral("btUnite"));
    QStringList captions;
    QList<int> unites;
    QList<double> stocks;
    // Starting from pieces, four clicks go through units 1, 2, 3 and back to 0. The stock of B
    // goes from 24 to 24 / 12 = 2 in cartons and is 24 again at the end; the values for sachets
    // and pallets are collected but not compared.
    for (int i = 0; i < 4; ++i) {
        unite->Click();
        captions << unite->Caption();
        unites << int(f->InfoParams()->Flgcarton());
        stocks << stockB();
        // The unit can also be unset. This check makes the final 0 a chosen unit, pieces, and not
        // a missing value.
        EXPECT_TRUE(f->InfoParams()->Flgcarton().HasValue());
    }
    EXPECT_EQ(unites, (QList<int>{1, 2, 3, 0}));
    EXPECT_EQ(stocks[0], 2) << "the stock read again in cartons";
    EXPECT_EQ(stocks[3], 24);
    EXPECT_EQ(captions, (QStringList{"Cartons", "Sachets", "Palettes", "Pièces"}));

    // Done once the unit is back to pieces, so the merged quantities are in the unit in which the
    // lines were entered.
    f->BarItem(QStringLiteral("btCompacter"))->Click();
    EXPECT_EQ(Valeurs(f, "quantite"), (QStringList{"A=4", "B=2"}));
    EXPECT_TRUE(f->ModifiedByUser());

    // On a read-only document a scan does nothing at all.
    TFrBaseDocArt *r = LectureSeule(cat, 1, a);
    // A script without answers, set up after the document is opened, so that any question caused
    // by the scan would be recorded here.
    TScriptedPrompts aucune;
    EXPECT_FALSE(r->scbaresGetCodeBarresEvent(0, QStringLiteral("999")));
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

TEST_F(FrBaseDocArtMenusTest, TheCodeCellsSearchPopupInsertsTheCheckedRowsAndFiltersOnStock) {
    const TGUID cat = Categorie(1);
    for (const char *c : {"A", "B", "C"})
        Article(c);
    TFrBaseDocArt *f = OuvrirArt(cat);
    // The cell editor and its popup are real widgets, so the window is given a size and shown, and
    // events are run after each step that creates or moves them.
    window->resize(1200, 700);
    window->show();
    QCoreApplication::processEvents();
    TScriptedPrompts questions;
    Lignes(f).Append();
    QCoreApplication::processEvents();
    Tkv7ListfactureView *v = f->view();
    // The column must be focused first: the edit below starts on the current index of the table,
    // which has to be the article code cell of the line just appended.
    v->SetFocusedColumn(v->ColonneParSuffixe(QStringLiteral("Col_Codeart"))->Column());
    QTableView *t = v->Table();
    t->edit(t->currentIndex());
    QCoreApplication::processEvents();
    // The editor exists only while the cell is being edited; a null result means that the edit did
    // not start.
    auto *e = t->findChild<Tkv7ComboGrid *>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->objectName(), QStringLiteral("viewCODEARTICLE"));
    EXPECT_TRUE(e->AddButtonVisible());
    EXPECT_FALSE(e->ClearButtonVisible());
    e->DropDown();
    QCoreApplication::processEvents();
    EXPECT_EQ(e->FilterButton()->text(), QStringLiteral("stk"));
    EXPECT_EQ(e->FilterButton()->toolTip(), QStringLiteral("Filtrer stock positif"));
    ASSERT_EQ(e->View()->DataController()->RecordCount(), 3);

    // Only positive stocks: none of the three articles has any.
    e->FilterButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(e->View()->DataController()->RecordCount(), 0);
    e->FilterButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(e->View()->DataController()->RecordCount(), 3);

    // Rows 0 and 2 are checked and B between them is left out, so the result shows that only the
    // checked rows are inserted.
    e->View()->DataController()->SelectRecord(0, true);
    e->View()->DataController()->SelectRecord(2, true);
    e->OkButton()->click();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The code is both the label and the value, hence "A=A". Valeurs does not skip empty lines, so
    // this also shows that the line appended above was used and not left blank before the two
    // articles.
    EXPECT_EQ(Valeurs(f, "codearticle"), (QStringList{"A=A", "C=C"}));
    EXPECT_TRUE(questions.Asked().isEmpty());
}

TEST_F(FrBaseDocArtMenusTest, ASavedArticleRecordIsTakenAgainByItsLine) {
    const TGUID cat = Categorie(1);
    const TGUID a = Article("A");
    for (const bool enregistre : {true, false}) {
        SCOPED_TRACE(enregistre ? "saved" : "closed");
        // Needed in both passes: the first one leaves the article as 'Après' in the table, and the
        // second must again start from 'Avant'.
        Sql(QStringLiteral("update article set designation = 'Avant' where id = :id"), a);
        TFrBaseDocArt *f = OuvrirArt(cat);
        Ligne(f, a, 2, 10);
        TGUID ouvert;
        RepondreAuDialogue([&](TFoBase *d) {
            ouvert = d->InfoParams()->Id();
            // The table is changed in both passes while the window is open. On mrCancel the line
            // must still show 'Avant', so taking the article again depends on the modal result and
            // not on what the table holds.
            Sql(QStringLiteral("update article set designation = 'Après' where id = :id"), a);
            d->SetModalResult(enregistre ? mrOk : mrCancel);
        });
        TScriptedPrompts questions;
        f->BarItem(QStringLiteral("btEditArticle"))->Click();
        EXPECT_EQ(ouvert, a);
        EXPECT_EQ(Valeurs(f, "designation"), QStringList{enregistre ? "A=Après" : "A=Avant"});
        // Taking the article again must renew its designation without touching the quantity typed
        // on the line.
        EXPECT_EQ(Valeurs(f, "quantite"), QStringList{"A=2"});
        EXPECT_TRUE(questions.Asked().isEmpty());
    }
}

TEST_F(FrBaseDocArtMenusTest, HeaderAndColourRulesOfTheLines) {
    const TGUID cat = Categorie(1);
    TFrBaseDocArt *f = OuvrirArt(cat);
    // The cast is not checked at run time, so btExpandHeader has to remain a TBarButton; Down is
    // read through that type.
    auto *grille = static_cast<TBarButton *>(f->BarItem(QStringLiteral("btExpandHeader")));
    // The button is down exactly when the header is folded: the first click folds it and the
    // second opens it again.
    for (const bool replie : {true, false}) {
        grille->Click();
        EXPECT_EQ(f->grpheader()->Expanded(), !replie);
        EXPECT_EQ(grille->Down(), replie);
    }

    // The rules the user set are kept for the next document of the same editor.
    const auto avant = TFrBaseDocArt::GestionnaireRegles;
    // Takes the place of the rules dialog: adds one rule and returns true as an accepted dialog
    // would, so the test does not wait for a user.
    TFrBaseDocArt::GestionnaireRegles = [](QWidget *, TGridConditionalRules &r) {
        r.Add({QStringLiteral("[Qut] > 10"), QColor(Qt::yellow), QColor(Qt::black)});
        return true;
    };
    f->BarItem(QStringLiteral("btCondition"))->Click();
    TFrBaseDocArt::GestionnaireRegles = avant;
    EXPECT_EQ(f->ReglesLignes()->Count(), 1);
    TFrBaseDocArt *g = OuvrirArt(cat);
    // The second document never had its own rules set, so the one found here was carried over; the
    // assertion protects the reading of entry 0 that follows.
    ASSERT_EQ(g->ReglesLignes()->Count(), 1);
    EXPECT_EQ(g->ReglesLignes()->Rules()[0].Expression, QStringLiteral("[Qut] > 10"));
}

} // namespace
