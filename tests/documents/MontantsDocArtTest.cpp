// The footer of the article document editor: the figures derived from the totals and the typed
// amounts recognised on opening (plain values), then the editor over a real dossier: an invoice's
// totals, a discount typed in percent or as HT, an opened document shown as stored, the paid
// amount's checks and payment modes, the header changes and the re-pricing after a tariff change.

#include "documents/ListfactureView.h"
#include "documents/MontantsPied.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "tests/documents/DocArtTestSupport.h"

#include <QtTest/QTest>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------------------------
// Plain values

TEST(MontantsPied, FooterFiguresFollowTheTotalsAndTheDiscount) {
    // The expected values are, in order, the discount in percent, the HT after discount, the
    // margin after discount and the margin rate.
    struct Cas {
        const char *nom;
        double ht, remise, marge, achat;
        TValeursPied attendu;
    } cas[] = {
        {"discount of 12.5 on 1000", 1000, 12.5, 0, 0, {1.25, 987.5, -12.5, 0}},
        {"no HT: no percentage", 0, 0, 0, 0, {0, 0, 0, 0}},
        {"margin after the discount, on the cost", 1000, 100, 400, 600, {10, 900, 300, 50}},
        {"a negative cost gives no rate", 1000, 0, 50, -10, {0, 1000, 50, 0}},
    };
    // The third case in figures: 100 of 1000 is 10 %, leaving 900; the margin of 400 loses the
    // same 100, and 300 on a cost of 600 is 50 %. A cost of zero or below gives a rate of 0
    // instead of a division, even when there is a margin.
    for (const Cas &c : cas) {
        TCalCulTotaux t;
        t.ctotalmarge = c.marge;
        t.ctotalAchat = c.achat;
        const TValeursPied v = ValeursPied(t, c.ht, c.remise);
        EXPECT_DOUBLE_EQ(v.RemiseP, c.attendu.RemiseP) << c.nom;
        EXPECT_DOUBLE_EQ(v.TotalHTR, c.attendu.TotalHTR) << c.nom;
        EXPECT_DOUBLE_EQ(v.TotalMageBenf, c.attendu.TotalMageBenf) << c.nom;
        EXPECT_DOUBLE_EQ(v.Margepourc, c.attendu.Margepourc) << c.nom;
    }
    // This is the reverse of the percentage above: 10 % of 1000 is 100. The charge percentage
    // follows the same rule for an empty base, returning 0 when there is nothing to divide by.
    EXPECT_DOUBLE_EQ(RemiseDePourcentage(1000, 10), 100);
    EXPECT_DOUBLE_EQ(PourcentageCharges(50, 1000), 5);
    EXPECT_DOUBLE_EQ(PourcentageCharges(50, 0), 0);
}

TEST(MontantsPied, TypedAmountsAreRecognisedWithinOneHundredth) {
    // The first four figures are what a stored document holds; the others are what can be deduced
    // from them, since the document does not say how an amount was entered.
    struct Cas {
        const char *nom;
        double net, paye, verse, remise;
        bool saisiePaye;
        double payeSaisi;
        bool saisieVerse, remiseP, remiseV;
    } cas[] = {
        {"paid 500 of 1000 was typed", 1000, 500, 0, 0, true, 500, false, false, false},
        {"paid within 0.01 of the net is automatic", 1000, 1000.005, 0, 0, false, 0, false, false, false},
        {"nothing paid", 1000, 0, 0, 0, false, 0, false, false, false},
        {"cash other than the paid amount was typed", 1000, 1000, 1200, 0, false, 0, true, false, false},
        {"cash equal to the paid amount is automatic", 1000, 1000, 1000, 0, false, 0, false, false, false},
        {"three decimals: typed in percent", 1000, 0, 0, 33.333, false, 0, false, true, false},
        {"two decimals: typed as an amount", 1000, 0, 0, 33.33, false, 0, false, false, true},
        {"two decimals that fall short in binary", 1000, 0, 0, 0.57, false, 0, false, false, true},
        {"a whole discount", 1000, 0, 0, 100, false, 0, false, false, true},
    };
    // A discount with more than two decimals can only result from a percentage, so 33.333 counts
    // as percent and 33.33 as an amount. In binary 0.57 x 100 gives slightly less than 57, so the
    // test for two decimals needs a tolerance or 0.57 would pass for a percentage.
    for (const Cas &c : cas) {
        TInfoChampsCalculeOuSaisie s;
        ReconnaitreSaisies(s, c.net, c.paye, c.verse, c.remise);
        EXPECT_EQ(s.FSaisiePaye, c.saisiePaye) << c.nom;
        // The typed amount is kept only when it is recognised as typed; an automatic one leaves 0
        // here.
        EXPECT_DOUBLE_EQ(s.FmontantpayeSaisie, c.payeSaisi) << c.nom;
        EXPECT_EQ(s.FSaisieMonaiVerse, c.saisieVerse) << c.nom;
        EXPECT_EQ(s.FSaisieremiseP, c.remiseP) << c.nom;
        EXPECT_EQ(s.FSaisieremiseV, c.remiseV) << c.nom;
    }
}

// The rule works in both directions: a mode with an account requires an amount, and a mode without
// one forbids it. An empty message means that the amount is accepted.
TEST(MontantsPied, PaidAmountMustMatchThePaymentMode) {
    const QString avecCompte =
        QStringLiteral("Le montant payé ne peût être null pour le mode de règlement Caisse");
    const QString sansCompte =
        QStringLiteral("Le montant payé doit être null pour le mode de règlement Caisse");
    struct Cas {
        bool compte;
        double montant;
        QString erreur;
    } cas[] = {{true, 0, avecCompte}, {true, 10, {}}, {false, 10, sansCompte}, {false, 0, {}}};
    for (const Cas &c : cas) {
        EXPECT_EQ(ErreurMontantPaye(c.compte, c.montant, QStringLiteral("Caisse")), c.erreur)
            << c.compte << ' ' << c.montant;
    }
}

// ---------------------------------------------------------------------------------------------
// The editor over a dossier

class MontantsDocArtTest : public DocArtFixture {
protected:
    // What a user types into an editor, confirmed with Enter.
    static void Taper(QLineEdit *AEditeur, const char *ATexte) {
        // Selecting everything first makes the keys replace the amount shown instead of being
        // added to it, and Enter makes the editor validate.
        AEditeur->selectAll();
        QTest::keyClicks(AEditeur, QString::fromUtf8(ATexte));
        QTest::keyClick(AEditeur, Qt::Key_Return);
    }

    // A sales invoice with VAT and the stamp duty of cash payments, paid in cash.
    TGUID FactureTimbre() {
        // The options are written to the category before any editor opens on it, so that the
        // document starts with VAT, stamp duty and discount enabled.
        const TGUID cat = Categorie(1);
        Sql(QStringLiteral("update catfacture set flgtva = true, flgtimbre = true, flgremisetht = true, "
                           "flgstknegatif = true where id = :id"),
            cat);
        return cat;
    }
};

TEST_F(MontantsDocArtTest, AnInvoiceOfTwoArticlesShowsItsTotalsAndKeepsThemWhenReopened) {
    const TGUID cat = FactureTimbre();
    // The second argument marks a cash mode, the one that brings the stamp duty, and the third a
    // mode with a treasury account.
    const TGUID especes = Mode("Espèces", true, false);
    const TGUID a = Article("A"), b = Article("B");
    TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), especes);
    ASSERT_NE(f, nullptr);
    Ligne(f, a, 2, 100, 19);
    Ligne(f, b, 5, 40, 9);
    f->ActualiseMontants();
    // HT 400, VAT 38 + 18, stamp 1 % of 456 rounded, at least 5.
    EXPECT_DOUBLE_EQ(Entete(f, "montantht"), 400);
    EXPECT_DOUBLE_EQ(Entete(f, "tva"), 56);
    EXPECT_DOUBLE_EQ(Entete(f, "timbre"), 5);
    EXPECT_DOUBLE_EQ(Entete(f, "ttc"), 461);
    // The header fields and the footer editors are checked separately, since a right figure in the
    // record does not prove that the screen shows it.
    EXPECT_DOUBLE_EQ(Pied(f, "Montantht"), 400);
    EXPECT_DOUBLE_EQ(Pied(f, "TotalTva"), 56);
    EXPECT_DOUBLE_EQ(Pied(f, "TotalTimbre"), 5);
    EXPECT_DOUBLE_EQ(Pied(f, "NetAPayer"), 461);
    EXPECT_DOUBLE_EQ(Pied(f, "TotalHTR"), 400);

    // 10 % typed in percent: a discount of 40, the VAT reduced in proportion.
    f->findChild<TKvSpinEdit *>(QStringLiteral("RemiseP"))->SetEditValue(10.0);
    // Pending events are processed before reading the figures, because a change in the footer may
    // finish its recomputation through the event loop.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(Entete(f, "remise"), 40);
    // The discount leaves 360 of 400, so the VAT becomes 56 x 360 / 400 = 50.4. One percent of
    // 410.4 would be about 4, which shows the minimum of 5 applying to the stamp.
    EXPECT_DOUBLE_EQ(Entete(f, "tva"), 50.4);
    EXPECT_DOUBLE_EQ(Entete(f, "ttc"), 360 + 50.4 + 5);
    EXPECT_DOUBLE_EQ(Pied(f, "TotalHTR"), 360);

    // The HT after discount typed: the discount is what separates it from the HT.
    auto *htr = f->findChild<Tkv7EditMontant *>(QStringLiteral("TotalHTR"));
    // 400 - 350 gives a discount of 50, and the percentage editor must follow with 50 / 400 =
    // 12.5, replacing the 10 typed before.
    htr->SetEditValue(350.0);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(Entete(f, "remise"), 50);
    EXPECT_DOUBLE_EQ(f->findChild<TKvSpinEdit *>(QStringLiteral("RemiseP"))->value(), 12.5);

    // The identifier is read after saving, so that it designates the row the document was written
    // to.
    ASSERT_TRUE(f->SauverFiche());
    const TGUID doc = f->InfoParams()->Id();
    // The VAT falls to 56 x 0.875 = 49, so the total is 350 + 49 + 5 = 404. The query has no
    // condition and relies on this invoice being the only row in the table.
    EXPECT_EQ(Texte(QStringLiteral("select montantht || '/' || remise || '/' || ttc from facture")),
              QStringLiteral("400/50/") + QString::number(350 + 56 * (1 - 50.0 / 400) + 5));

    // The document is opened again by its identifier, so from here on the figures come from the
    // stored row.
    f = OuvrirArt(cat, doc);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->DocModified()) << "showing the totals does not rewrite the header";
    EXPECT_DOUBLE_EQ(f->Finfo.cmontantht, 400);
    EXPECT_DOUBLE_EQ(Pied(f, "Montantht"), 400);
    EXPECT_DOUBLE_EQ(Pied(f, "Remise"), 50);
    EXPECT_DOUBLE_EQ(Pied(f, "TotalTva"), 49);
    EXPECT_DOUBLE_EQ(Pied(f, "NetAPayer"), Entete(f, "ttc"));
    EXPECT_DOUBLE_EQ(Pied(f, "TotalHTR"), 350);
    // How the discount was entered is deduced again on opening: 50 has no more than two decimals,
    // so it is taken for an amount.
    EXPECT_TRUE(f->ModFact()->FSaisieChamps.FSaisieremiseV);
    EXPECT_FALSE(f->ModFact()->FSaisieChamps.FSaisieremiseP);
}

// A cash invoice without lines owes nothing, stamp duty included; one line brings the least stamp.
TEST_F(MontantsDocArtTest, AnEmptyCashInvoiceTakesNoStampDuty) {
    const TGUID cat = FactureTimbre();
    const TGUID especes = Mode("Espèces", true, true);
    TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), especes);
    ASSERT_NE(f, nullptr);
    // The minimum of 5 must not apply to an amount of zero, otherwise an invoice without lines
    // would already be owed 5.
    f->ActualiseMontants();
    EXPECT_DOUBLE_EQ(Entete(f, "timbre"), 0);
    EXPECT_DOUBLE_EQ(Entete(f, "ttc"), 0);
    EXPECT_DOUBLE_EQ(Pied(f, "TotalTimbre"), 0);
    // One percent of 100 is 1, below the minimum, so the stamp is 5 and the total 105.
    Ligne(f, Article("A"), 1, 100, 0);
    f->ActualiseMontants();
    EXPECT_DOUBLE_EQ(Entete(f, "timbre"), 5);
    EXPECT_DOUBLE_EQ(Entete(f, "ttc"), 105);
}

// Saved, an invoice's footer shows every check green: the figures it computed are the ones
// saved. So it does reopened, and with a paid amount or a discount typed.
TEST_F(MontantsDocArtTest, AfterSavingTheFooterChecksAgreeWithTheSavedFigures) {
    const TGUID cat = FactureTimbre();
    const TGUID especes = Mode("Espèces", true, true);
    const TGUID a = Article("A"), b = Article("B");
    // The editors whose check shows red: the amount shown differs from the one computed.
    auto rouges = [](TFrBaseDocArt *f) {
        QStringList r;
        // All widgets are gone through and filtered by a cast, which catches every kind of amount
        // editor through their common base class.
        for (QWidget *w : f->findChildren<QWidget *>())
            if (auto *m = dynamic_cast<TKv7CustomEditMontant *>(w); m && m->CheckState() == 1)
                r << QStringLiteral("%1 %2/%3")
                         .arg(m->objectName())
                         .arg(m->Value())
                         .arg(m->Properties().ValueCalculated());
        return r.join(QStringLiteral(", ")).toStdString();
    };
    // A figure of 0 means that nothing is typed in that field.
    struct Cas {
        const char *nom;
        double paye, remiseP;
    };
    for (const Cas &c :
         {Cas{"nothing typed", 0, 0}, Cas{"a paid amount typed", 300, 0}, Cas{"a discount typed", 0, 10}}) {
        SCOPED_TRACE(c.nom);
        TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), especes);
        ASSERT_NE(f, nullptr);
        // These prices give VAT with three decimals per line, 19 % of 200.70 being 38.133 and 9 %
        // of 120.30 being 10.827. A rounding that differed between the screen and the saved row
        // would turn a check red.
        Ligne(f, a, 2, 100.35, 19);
        Ligne(f, b, 3, 40.1, 9);
        f->ActualiseMontants();
        QCoreApplication::processEvents();
        if (c.remiseP > 0) {
            f->findChild<TKvSpinEdit *>(QStringLiteral("RemiseP"))->SetEditValue(c.remiseP);
            QCoreApplication::processEvents();
        }
        // The figure of the case decides whether something is typed, while the text itself is the
        // constant 300 below.
        if (c.paye > 0) {
            Taper(f->findChild<Tkv7DBEditMontant *>(QStringLiteral("MONTANTPAYE")), "300");
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(rouges(f), "") << "before saving";
        // The checks are read at three moments: on figures just computed, right after saving, and
        // on figures loaded from the row. The last one would reveal a value saved differently from
        // the way it is computed.
        ASSERT_TRUE(f->SauverFiche());
        QCoreApplication::processEvents();
        EXPECT_EQ(rouges(f), "") << "saved";
        const TGUID doc = f->InfoParams()->Id();
        // This makes sure that the identifier really designates a saved row before the document is
        // reopened with it.
        ASSERT_EQ(Texte(QStringLiteral("select count(*) from facture where id = '%1'").arg(GuidToText(doc))),
                  QStringLiteral("1"));
        f = OuvrirArt(cat, doc);
        ASSERT_NE(f, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(rouges(f), "") << "reopened";
    }
}

TEST_F(MontantsDocArtTest, AnOpenedDocumentTellsWhichAmountsWereTyped) {
    const TGUID cat = FactureTimbre();
    // The bank is not a cash mode, so no stamp is added although the category allows it, and the
    // total stays at 10 x 100 = 1000.
    const TGUID banque = Mode("Banque", false, true);
    const TGUID art = Article("A");
    TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), banque);
    Ligne(f, art, 10, 100);
    f->ActualiseMontants();
    ASSERT_DOUBLE_EQ(Entete(f, "ttc"), 1000);
    ASSERT_DOUBLE_EQ(Entete(f, "montantpaye"), 1000) << "a treasury mode pays the net by default";
    ASSERT_TRUE(f->SauverFiche());
    const TGUID doc = f->InfoParams()->Id();

    // The stored figures are changed directly in the table, so that opening has nothing but the
    // row to tell typed amounts from automatic ones.
    struct Cas {
        const char *nom, *maj;
        bool paye;
        double payeSaisi;
        bool remiseP, remiseV;
    } cas[] = {
        {"paid 500 of 1000", "update facture set montantpaye = 500, remise = 0", true, 500, false, false},
        {"paid within 0.01", "update facture set montantpaye = 1000.004, remise = 0", false, 0, false, false},
        {"discount of 33.333", "update facture set montantpaye = 1000 - 33.333, remise = 33.333", false, 0,
         true, false},
        {"discount of 33.33", "update facture set montantpaye = 1000 - 33.33, remise = 33.33", false, 0,
         false, true},
    };
    for (const Cas &c : cas) {
        // Every update sets both columns, so nothing remains from the previous case. In the
        // discount cases the paid amount drops by the same sum, 1000 - 33.33 = 966.67, so that it
        // equals the net and the discount alone is recognised as typed.
        Exec(c.maj);
        f = OuvrirArt(cat, doc);
        ASSERT_NE(f, nullptr) << c.nom;
        const TInfoChampsCalculeOuSaisie &s = f->ModFact()->FSaisieChamps;
        EXPECT_EQ(s.FSaisiePaye, c.paye) << c.nom;
        // The remembered amount has a meaning only when the paid amount counts as typed.
        if (c.paye) {
            EXPECT_DOUBLE_EQ(s.FmontantpayeSaisie, c.payeSaisi) << c.nom;
        }
        EXPECT_EQ(s.FSaisieremiseP, c.remiseP) << c.nom;
        EXPECT_EQ(s.FSaisieremiseV, c.remiseV) << c.nom;
        if (c.paye) {
            // The typed amount survives the next recomputation.
            f->ActualiseMontants();
            // Were the recognition lost, the recomputation would put the automatic net back in
            // place of the 500.
            EXPECT_DOUBLE_EQ(Entete(f, "montantpaye"), 500) << c.nom;
        }
    }
}

TEST_F(MontantsDocArtTest, ThePaidAmountIsCheckedAgainstThePaymentModeAndFollowsItsChanges) {
    const TGUID cat = FactureTimbre();
    // The bank has a treasury account and requires a paid amount; the second mode is neither cash
    // nor treasury and requires zero.
    const TGUID banque = Mode("Banque", false, true), terme = Mode("Terme", false, false);
    const TGUID art = Article("A");
    TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), banque);
    Ligne(f, art, 10, 100);
    f->ActualiseMontants();

    // Refused: 0 for a mode with a treasury account.
    int avant = prompts.Asked().size();
    // The flag is cleared first, so that finding it still false after the refusals proves that
    // they did not set it.
    f->ModFact()->FSaisieChamps.FSaisiePaye = false;
    // Both a zero and a text that is not a number are refused, each with one prompt; the list of
    // prompts keeps growing, so the checks count from the size noted before.
    EXPECT_FALSE(f->MONTANTPAYEPropertiesValidate(0.0));
    EXPECT_FALSE(f->MONTANTPAYEPropertiesValidate(QStringLiteral("abc")));
    ASSERT_EQ(prompts.Asked().size(), avant + 2);
    EXPECT_EQ(prompts.Asked().at(avant).Kind, TPromptKind::Error);
    EXPECT_EQ(prompts.Asked().at(avant).Text,
              QStringLiteral("Le montant payé ne peût être null pour le mode de règlement Banque"));
    // A refused value typed in the editor does not count as typed.
    auto *paye = f->findChild<Tkv7DBEditMontant *>(QStringLiteral("MONTANTPAYE"));
    // Typing goes through the same validation as the direct calls, which adds a third prompt, and
    // the refusal must happen before the amount is marked as typed.
    Taper(paye, "0");
    EXPECT_FALSE(f->ModFact()->FSaisieChamps.FSaisiePaye);
    EXPECT_EQ(prompts.Asked().size(), avant + 3);

    // Accepted: 200 typed stays through the recomputation.
    Taper(paye, "200");
    QCoreApplication::processEvents();
    // The flag is what protects the amount: with it set, recomputing keeps 200 instead of putting
    // back the net of 1000.
    EXPECT_TRUE(f->ModFact()->FSaisieChamps.FSaisiePaye);
    EXPECT_DOUBLE_EQ(Entete(f, "montantpaye"), 200);

    // On credit the amount is forgotten; back to the bank it comes back.
    f->InfoParams()->SetCodereglement(terme);
    // The details of the mode are read again before validating; otherwise the amount would still
    // be judged by the rules of the bank.
    f->ModFact()->getInfoModeRegl(true);
    avant = prompts.Asked().size();
    EXPECT_FALSE(f->MONTANTPAYEPropertiesValidate(10.0));
    ASSERT_EQ(prompts.Asked().size(), avant + 1);
    EXPECT_EQ(prompts.Asked().at(avant).Text,
              QStringLiteral("Le montant payé doit être null pour le mode de règlement Terme"));
    // The change of mode clears the flag and brings the amount to 0, the sole value this mode
    // accepts.
    f->ActualiseDoc(MCV_MODEREGLEMENT, QVariant());
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->ModFact()->FSaisieChamps.FSaisiePaye);
    EXPECT_DOUBLE_EQ(Entete(f, "montantpaye"), 0);
    // The typed 200 was set aside, not lost: returning to a treasury mode restores both the flag
    // and the amount.
    f->InfoParams()->SetCodereglement(banque);
    f->ModFact()->getInfoModeRegl(true);
    f->ActualiseDoc(MCV_MODEREGLEMENT, QVariant());
    EXPECT_TRUE(f->ModFact()->FSaisieChamps.FSaisiePaye);
    // The amount is checked twice, at once and after the pending events, because a late
    // recomputation could still overwrite it with the net.
    EXPECT_DOUBLE_EQ(Entete(f, "montantpaye"), 200);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(Entete(f, "montantpaye"), 200);

    // The editor's button goes back to the automatic amount.
    f->MONTANTPAYEPropertiesBoutonClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->ModFact()->FSaisieChamps.FSaisiePaye);
    // With the flag cleared the paid amount follows the net again, 10 x 100 without VAT or stamp.
    EXPECT_DOUBLE_EQ(Entete(f, "montantpaye"), 1000);
}

TEST_F(MontantsDocArtTest, ADiscountCategoryChosenInTheHeaderReachesTheLinesAndTheTotals) {
    const TGUID cat = Categorie(1, false, 0); // the discount category is chosen on the document
    Sql(QStringLiteral("update catfacture set flgstknegatif = true where id = :id"), cat);
    // The category applies to all customers and all articles, so the line below qualifies without
    // further conditions.
    const TGUID fidele = TGUID::New();
    Sql(QStringLiteral(
            "insert into catpayrem (id, categorie, remise, toutcli, toutart, typex) values (:id, 'Fidèle', "
            "10, 'O', 'O', 1)"),
        fidele);
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_NE(f, nullptr);
    Ligne(f, Article("A"), 10, 100);
    f->ActualiseMontants();
    ASSERT_DOUBLE_EQ(Entete(f, "montantht"), 1000);
    // The choice is made in the combo and its change handler is then called directly, which passes
    // the new category on to the lines.
    TFrBaseDoc::SelectionnerComboRecuperation(f->Liste(QStringLiteral("CatRemise")), fidele);
    f->CatRemisePropertiesEditValueChanged(nullptr);
    QCoreApplication::processEvents();
    Lignes(f).First();
    // The line itself takes the 10 %, so the HT falls from 1000 to 900; the discount is part of
    // the line amount and not a deduction in the footer.
    EXPECT_DOUBLE_EQ(Lignes(f).FieldByName(QStringLiteral("remise"))->AsFloat(), 10);
    EXPECT_DOUBLE_EQ(Entete(f, "montantht"), 900);
    EXPECT_DOUBLE_EQ(Pied(f, "Montantht"), 900);
}

// A line discount that the document would not count takes no typing and says why; once the
// header names a discount category the column opens, and a discount typed in it changes the line
// and the totals.
TEST_F(MontantsDocArtTest, TheLineDiscountTakesTypingOnlyWhereItCounts) {
    const TGUID cat = Categorie(1, false, 0);
    Sql(QStringLiteral("update catfacture set flgstknegatif = true where id = :id"), cat);
    // This category carries a discount of 0, so choosing it opens the column without changing an
    // amount; what changes later comes from the figure typed.
    const TGUID remises = TGUID::New();
    Sql(QStringLiteral("insert into catpayrem (id, categorie, remise, toutcli, toutart, typex) values (:id, "
                       "'Revendeurs', 0, 'O', 'O', 1)"),
        remises);
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_NE(f, nullptr);
    Ligne(f, Article("A"), 1, 2000);
    f->ActualiseMontants();
    Tkv7GridLFColumnn *colonne = f->view()->FColRemise;
    ASSERT_NE(colonne, nullptr);
    // The flag of the column object and the state of the grid column are both checked, since the
    // user is stopped by the second.
    EXPECT_FALSE(colonne->Editable);
    EXPECT_FALSE(colonne->Column()->Editing());
    EXPECT_EQ(
        colonne->Column()->HeaderHint(),
        QStringLiteral("Remise non appliquée : aucune catégorie de remise n'est choisie pour ce document."));

    TFrBaseDoc::SelectionnerComboRecuperation(f->Liste(QStringLiteral("CatRemise")), remises);
    f->CatRemisePropertiesEditValueChanged(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(colonne->Editable);
    EXPECT_TRUE(colonne->Column()->Editing());
    EXPECT_EQ(colonne->Column()->HeaderHint(), QString());
    TKvPgDataSet &ds = Lignes(f);
    ds.First();
    // The order matters: the line is opened, the discount set, the amounts of that line derived,
    // and only then posted. The totals come afterwards because they add up the posted lines, here
    // 2000 less 10 %, that is 1800.
    ds.Edit();
    ds.FieldByName(QStringLiteral("remise"))->SetAsFloat(10);
    f->modListfact()->calculHorizontal();
    ds.Post();
    f->ActualiseMontants();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("montantht"))->AsFloat(), 1800);
    EXPECT_DOUBLE_EQ(Entete(f, "montantht"), 1800);
    EXPECT_DOUBLE_EQ(Pied(f, "Montantht"), 1800);

    // The category dropped again: the column closes.
    TFrBaseDoc::SelectionnerComboRecuperation(f->Liste(QStringLiteral("CatRemise")), TGUID());
    // Choosing an empty identifier amounts to having no category, and the column must react to
    // that as it did to the choice.
    f->CatRemisePropertiesEditValueChanged(nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(colonne->Column()->Editing());
}

// An invoice made from a delivery note keeps the note's prices and discounts: the note's discount
// category comes with its lines where the invoice's category lets the document choose one.
TEST_F(MontantsDocArtTest, AnInvoiceMadeFromADeliveryNoteKeepsItsDiscounts) {
    // The note and the invoice have separate categories, both leaving the discount category to the
    // document, so the invoice can only get it from the note.
    const TGUID catBl = Categorie(1, false, 0), catFv = Categorie(1, false, 0);
    Exec("update catfacture set flgstknegatif = true where typex = 1");
    const TGUID remises = TGUID::New(), client = TGUID::New();
    Sql(QStringLiteral("insert into catpayrem (id, categorie, remise, toutcli, toutart, typex) values (:id, "
                       "'Revendeurs', 5, 'O', 'O', 1)"),
        remises);
    Sql(QStringLiteral("insert into client (id, raisonsociale, typex) values (:id, 'Épicerie Amrani', 1)"),
        client);
    const TGUID art = Article("A");
    const TGUID bl = Document(catBl, 1, false, "BL-1");
    // The note is filled in by hand with consistent figures: 3 x 1200 less 5 % is 3420, on the
    // header as on its line.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("update facture set codecli_id = :cli, codecatpayrem_id = :rem, montantht = 3420 "
                       "where id = :bl"),
        true);
    q->ParamByName(QStringLiteral("cli"))->SetAsGuid(client);
    q->ParamByName(QStringLiteral("rem"))->SetAsGuid(remises);
    q->ParamByName(QStringLiteral("bl"))->SetAsGuid(bl);
    q->Execute();
    auto l = TKvPgSql::CreateWrite(
        QStringLiteral(
            "insert into listfacture (codefact_id, codeart_id, quantite, prixuht, remise, montantht, "
            "typex) values (:bl, :art, 3, 1200, 5, 3420, 1)"),
        true);
    l->ParamByName(QStringLiteral("bl"))->SetAsGuid(bl);
    l->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
    l->Execute();

    // The window held by the fixture is destroyed before its pointer receives a new one.
    delete window.data();
    // The window is created here without the usual helper because the parameters must also carry
    // the documents to take lines from, besides the category, period, store and customer.
    TDocInfoParams p;
    p.ChangeCat(catFv);
    p.SetCodePeriode(periode);
    p.Setmag(magasin);
    p.SetCodeCli(client);
    TInfoDocTransfert source;
    source.Code = bl;
    p.SetCodefacts({source});
    window = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
    QCoreApplication::processEvents();
    TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(window.data())->Frame();
    ASSERT_NE(f, nullptr);
    f->ActualiseMontants();
    QCoreApplication::processEvents();
    TKvPgDataSet &ds = Lignes(f);
    // The line is found by its article, so the test does not depend on its position among the
    // lines.
    ASSERT_TRUE(ds.Locate(QStringLiteral("codeart_id"), GUIDToString(art)));
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("quantite"))->AsFloat(), 3);
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("remise"))->AsFloat(), 5);
    // An unchanged 3420 shows that neither the price nor the discount was computed afresh when the
    // line was taken over.
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("montantht"))->AsFloat(), 3420);
    EXPECT_DOUBLE_EQ(Entete(f, "montantht"), 3420);
    // The header has to take the discount category as well, since a document without one does not
    // count line discounts.
    EXPECT_EQ(f->ModFact()->GetGuidField(f->ModFact()->Facture(), QStringLiteral("codecatpayrem_id")),
              remises);
}

TEST_F(MontantsDocArtTest, EachHeaderChangeBringsTheLinesIntoLineThenTheTotals) {
    const TGUID cat = FactureTimbre();
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_NE(f, nullptr);
    // The stock of the lines is read for the document's stock category.
    const TGUID stock = TGUID::New();
    Sql(QStringLiteral("insert into catstock (id) values (:id)"), stock);
    // The stock category is given to the document before the line is added, so that the stock read
    // for that line already refers to it.
    f->InfoParams()->SetCatStock(stock);
    Ligne(f, Article("A"), 10, 100);
    struct Cas {
        TChangeVertical code;
        bool stocks; // the store stock of the lines is read again at once
    } cas[] = {{MCV_DATEFACT, true}, {MCV_MAGASIN, true}, {MCV_CATSTOCK, true}, {MCV_TOUT, true},
               {MCV_NONE, false},    {MCV_DEPOT, false},  {MVC_LOT, false}};
    for (const Cas &c : cas) {
        TKvPgDataSet &ds = Lignes(f);
        ds.First();
        ds.Edit();
        // 999 is a marker that the real stock does not equal: if it is still there after the
        // change, the stock was not read again.
        ds.FieldByName(QStringLiteral("stockmag"))->SetAsFloat(999);
        ds.Post();
        TKvPgDataSet *h = f->ModFact()->Facture();
        // The header may already be open for editing after an earlier step, so it is opened only
        // when it is at rest.
        if (h->State() == dsBrowse)
            h->Edit();
        // A wrong total of 1 is planted, so that finding 1000 later proves a recomputation and not
        // a value left untouched.
        h->FieldByName(QStringLiteral("montantht"))->SetAsFloat(1);
        f->ActualiseDoc(c.code, QVariant());
        // The stock is checked before the events are processed and the total after, because the
        // first is refreshed within the call while the second may wait for the event loop. Even a
        // change that leaves the stocks alone brings the totals up to date.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("stockmag"))->AsFloat() != 999, c.stocks) << int(c.code);
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(Entete(f, "montantht"), 1000) << int(c.code) << ": the totals follow every change";
    }
}

TEST_F(MontantsDocArtTest, ATariffChangeRepricesTheLinesWhereTheKindAndTheRightAllowIt) {
    // Three articles cover the sources of a price: the first has a tariff price, the second also
    // has brand prices, and the third has none.
    const TGUID tarif = TGUID::New(), art = Article("A"), brandArt = Article("B"), sansPrix = Article("C");
    const TGUID brand = TGUID::New(), tiers = TGUID::New();
    Sql(QStringLiteral("insert into catprix (id, categorie) values (:id, 'Gros')"), tarif);
    auto prix = [&](const TGUID &a, double p) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into listprix (codecat_id, codeart_id, dateprix, prix) "
                           "values (:t, :a, now() - interval '1 day', :p)"),
            true);
        q->ParamByName(QStringLiteral("t"))->SetAsGuid(tarif);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(a);
        q->ParamByName(QStringLiteral("p"))->SetAsDouble(p);
        q->Execute();
    };
    // The second article has three candidates: 90 from the tariff, 80 for the brand without a
    // customer, and 75 for the brand and this customer.
    prix(art, 70);
    prix(brandArt, 90);
    auto prixMarque = [&](const TGUID &cli, double p) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lien_marque (codeart_id, codemar_id, codecli_id, "
                           "prix) values (:a, :m, :c, :p)"),
            true);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(brandArt);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(brand);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(cli);
        q->ParamByName(QStringLiteral("p"))->SetAsDouble(p);
        q->Execute();
    };
    prixMarque(TGUID(), 80);
    prixMarque(tiers, 75);

    struct Cas {
        const char *nom;
        int typex;
        bool droit;
        std::vector<double> attendus; // article, brand article, no price
    } cas[] = {
        {"client order", 2, true, {70, 75, 10}},
        {"purchase invoice", 3, true, {10, 10, 10}},
        {"without the tariff right", 2, false, {10, 10, 10}},
    };
    // The most specific price wins, so the order expects 75 for the brand article. An article
    // without a price keeps its 10 instead of falling to 0, and a purchase or a missing right
    // leaves all three lines alone.
    for (const Cas &c : cas) {
        const TGUID cat = Categorie(c.typex);
        Sql(QStringLiteral("update catfacture set flgstknegatif = true where id = :id"), cat);
        TAccessCompe acces = FullAccessCompe();
        acces.Modiftarif = c.droit;
        // The right is stored per category and is set before the editor opens on it.
        group->entries[GuidToText(cat)] = acces;
        TFrBaseDocArt *f = OuvrirArt(cat);
        ASSERT_NE(f, nullptr) << c.nom;
        Ligne(f, art, 1, 10);
        Ligne(f, brandArt, 1, 10);
        Ligne(f, sansPrix, 1, 10);
        Lignes(f).Edit();
        // The cursor is on the last line added, so one step back reaches the brand article, which
        // needs its brand before the tariff change can find the brand price.
        Lignes(f).Prior();
        Lignes(f).Edit();
        Lignes(f).FieldByName(QStringLiteral("codemark_id"))->SetAsGuid(brand);
        Lignes(f).Post();
        f->ModFact()->Facture()->Edit();
        // The customer is put straight into the header field, without a header change of its own,
        // so that the tariff change is what reprices the lines.
        f->ModFact()->SetGuidField(f->ModFact()->Facture(), QStringLiteral("codecli_id"), tiers);
        f->InfoParams()->SetTarif(tarif);
        f->ActualiseDoc(MCV_TARIF, QVariant());
        std::vector<double> prixLignes;
        f->modListfact()->ScanRecords(
            [&] { prixLignes.push_back(Lignes(f).FieldByName(QStringLiteral("prixuht"))->AsFloat()); });
        EXPECT_EQ(prixLignes, c.attendus) << c.nom;
        QCoreApplication::processEvents();
        // Each line has a quantity of 1, so the total is the sum of the prices: 155 for the order
        // and 30 for the other two cases.
        EXPECT_DOUBLE_EQ(Entete(f, "montantht"), c.attendus[0] + c.attendus[1] + c.attendus[2])
            << c.nom << ": the totals follow";
    }
}

TEST_F(MontantsDocArtTest, TheFooterShowsOnlyWhatTheDocumentTakes) {
    const TGUID especes = Mode("Espèces", true, false), banque = Mode("Banque", false, true);
    // The two lists name layout items that must be shown and hidden. Checking both sides catches
    // an item that stays visible for a document that does not take it.
    struct Cas {
        const char *nom;
        int typex;
        const char *maj;
        TGUID mode;
        QStringList visibles, caches;
    } cas[] = {
        {"cash sale with VAT, stamp and discount",
         1,
         "update catfacture set flgtva = true, flgtimbre = true, flgremisetht = true where id = :id",
         especes,
         {"itmTotalTva", "itmTotalTimbre", "itmRemise", "itmRemiseP", "itmTotalHTR", "itmMONAIEVERSEE"},
         {"itmMONTANTPAYE", "itmTotaldevise"}},
        {"bank sale without VAT nor discount",
         1,
         "update catfacture set flgtva = false where id = :id",
         banque,
         {"itmMONTANTPAYE", "itmNetAPayer"},
         {"itmTotalTva", "itmTotalTimbre", "itmRemise", "itmRemiseP", "itmMONAIEVERSEE"}},
    };
    // The mode decides between two fields: cash shows the money handed over and hides the paid
    // amount, and the bank does the opposite. The other items follow the options of the category.
    for (const Cas &c : cas) {
        const TGUID cat = Categorie(c.typex);
        // The options are changed before the editor opens, as the footer is laid out for the
        // category it finds at that moment.
        Sql(QString::fromUtf8(c.maj), cat);
        TFrBaseDocArt *f = OuvrirArt(cat, TGUID(), c.mode);
        ASSERT_NE(f, nullptr) << c.nom;
        for (const QString &n : c.visibles) {
            EXPECT_TRUE(f->LayoutItem(n)->ActuallyVisible()) << c.nom << ": " << n.toStdString();
        }
        for (const QString &n : c.caches) {
            EXPECT_FALSE(f->LayoutItem(n)->ActuallyVisible()) << c.nom << ": " << n.toStdString();
        }
    }
}

} // namespace
