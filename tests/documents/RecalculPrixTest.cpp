// The inverse recalculation of prices: the figures worked back from an imposed total (plain
// values, on tables of cases), then the dialog over an invoice of a real dossier: the questions of
// "&Actualiser les prix", the four ways of applying the percentage to the lines, and the typed
// footer totals and "R prix" that open it.

#include "documents/RecalculPrix.h"
#include "documents/FormRecalPrix.h"
#include "platform/bars/Bars.h"
#include "platform/editors/NumberEdit.h"
#include "tests/documents/DocArtTestSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------------------------
// Plain values

// A stamp duty of 1 % of the amount with tax.
double Timbre(double AMontant) {
    // The calculator passes the total with tax to this function: Facture's 1240 gives 12.4, and
    // the first test's gross total of 1190 gives 11.9.
    return AMontant * 0.01;
}

// One line of 10 × 100 at 19 % VAT, a tax of 50: gross HT 1000, VAT 190, TTC 1240, stamp 12.4,
// net 1252.4.
TCalculRecalPrix Facture() {
    // The second group holds the tax, the global discount and the amount left after line
    // discounts, so its 1000 has to agree with 10 × 100 less a line discount of 0. Changing the
    // line without that figure would make the two inputs contradict each other, and most expected
    // values in the tests below are worked from these numbers.
    TCalculRecalPrix c(Timbre);
    c.Calculer({{10, 100, 0, 19}}, {50, 0, 1000});
    return c;
}

TEST(RecalculPrix, TheDocumentIsReadGrossAndAfterItsDiscounts) {
    TCalculRecalPrix c(Timbre);
    // A line discount of 100 (whatever the mode gave it) and a global discount of 90 on 900.
    c.Calculer({{10, 100, 100, 19}, {0, 50, 0, 19}}, {0, 90, 900});
    // The second line has a price of 50 but a quantity of 0, so it adds nothing and the gross
    // stays at 10 × 100.
    EXPECT_DOUBLE_EQ(c.TotalHTBrut, 1000);
    EXPECT_DOUBLE_EQ(c.TVABRut, 190);
    EXPECT_DOUBLE_EQ(c.remiseArt, 100);
    EXPECT_DOUBLE_EQ(c.remisePArt, 10);
    EXPECT_DOUBLE_EQ(c.TotalHTrArt, 900);
    // The two discounts chain: 100 is 10 % of 1000, then 90 is 10 % of the 900 that remains.
    // Together they make 190 of 1000, hence 19 % and not 20.
    EXPECT_DOUBLE_EQ(c.remiseTht, 90);
    EXPECT_DOUBLE_EQ(c.remisePTht, 10);
    EXPECT_DOUBLE_EQ(c.valremise, 190);
    EXPECT_DOUBLE_EQ(c.pourcRemise, 19);
    EXPECT_DOUBLE_EQ(c.ValTotalHT, 810);
    // VAT follows both discounts: the 900 left after the line discount loses the global 10 %, and
    // 19 % of 810 is 153.9. The gross VAT of 190 is kept separately, because later recalculations
    // start from gross figures.
    EXPECT_DOUBLE_EQ(c.TVA, 900 * 0.9 * 0.19);
    EXPECT_DOUBLE_EQ(c.ValTotalTC, 810 + 900 * 0.9 * 0.19);
    // The gross stamp and gross net ignore the discounts as well: 1 % of 1000 + 190 is 11.9, and
    // 1190 + 11.9 is 1201.9.
    EXPECT_DOUBLE_EQ(c.TimbreBrut, 11.9);
    EXPECT_DOUBLE_EQ(c.NetApayerBrut, 1201.9);
    EXPECT_EQ(c.Sens(), 1);

    // Nothing on the document: zeros everywhere, and no percentage.
    c.Calculer({}, {});
    // The same object is read again, so these zeros also show that a second Calculer replaces the
    // earlier figures instead of adding to them. The percentage has to stay at 0 although its base
    // is 0.
    EXPECT_DOUBLE_EQ(c.TotalHTBrut, 0);
    EXPECT_DOUBLE_EQ(c.pourcRemise, 0);
    EXPECT_DOUBLE_EQ(c.ValNetApayer, 0);
    EXPECT_EQ(c.Sens(), 0);
}

// Every case but the last reaches 10 % by a different division. The total before tax gives (1000 -
// 900) / 1000. The total with tax gives (1240 - 1121) / (1240 - 50), which is 119 / 1190. The net
// gives (1252.4 - 1132.16) / (1252.4 - 50), which is 120.24 / 1202.4. The tax of 50 leaves the
// divisor because no discount can reduce it.
TEST(RecalculPrix, AnImposedFigureGivesOnePercentageThatScalesEverythingButTheTax) {
    struct Cas {
        const char *nom;
        TFigureImposee figure;
        double valeur, pourcentage, net;
    } cas[] = {
        {"total before tax", TFigureImposee::TotalHT, 900, 10, 1132.16},
        {"total with tax: over the gross less the tax", TFigureImposee::TotalTC, 1121, 10, 1132.16},
        {"net to pay: over the gross net less the tax, kept as typed", TFigureImposee::NetApayer, 1132.16, 10,
         1132.16},
        {"total discount", TFigureImposee::Remise, 100, 10, 1132.16},
        {"percentage", TFigureImposee::RemiseP, 10, 10, 1132.16},
        {"a raise", TFigureImposee::RemiseP, -5, -5, (1252.4 - 50) * 1.05 + 50},
    };
    for (const Cas &c : cas) {
        TCalculRecalPrix r = Facture();
        r.Imposer(c.figure, c.valeur);
        // A negative percentage is a raise, so -5 gives a factor of 1.05 and the same formulas
        // serve both directions.
        const double k = 1 - c.pourcentage / 100;
        EXPECT_NEAR(r.pourcRemise, c.pourcentage, 1e-9) << c.nom;
        EXPECT_NEAR(r.ValTotalHT, 1000 * k, 1e-9) << c.nom;
        EXPECT_NEAR(r.valremise, 1000 - 1000 * k, 1e-9) << c.nom;
        EXPECT_NEAR(r.TVA, 190 * k, 1e-9) << c.nom;
        // The stamp is scaled from its gross value, not worked out again on the new total: 12.4 ×
        // 0.9 is 11.16, whereas 1 % of 1121 would be 11.21. Calling the stamp function again would
        // move the net away from the 1132.16 expected here.
        EXPECT_NEAR(r.timbre, 12.4 * k, 1e-9) << c.nom;
        // Only the 1190 made of price and VAT is scaled, and the tax is added back whole: 1190 ×
        // 0.9 + 50 is 1121.
        EXPECT_NEAR(r.ValTotalTC, 1190 * k + 50, 1e-9) << c.nom;
        EXPECT_NEAR(r.ValNetApayer, c.net, 1e-9) << c.nom;
        EXPECT_DOUBLE_EQ(r.TAXE, 50) << c.nom;
        // The direction is the sign of the discount: 1 for a reduction, -1 for a raise.
        EXPECT_EQ(r.Sens(), c.pourcentage > 0 ? 1 : -1) << c.nom;
    }
}

TEST(RecalculPrix, TheGrossFigureOrAZeroBaseChangesNothing) {
    struct Cas {
        const char *nom;
        TFigureImposee figure;
        double valeur;
    } cas[] = {
        {"the gross total before tax", TFigureImposee::TotalHT, 1000},
        {"the gross total with tax", TFigureImposee::TotalTC, 1240},
        {"the gross net to pay", TFigureImposee::NetApayer, 1252.4},
        {"no discount", TFigureImposee::Remise, 0},
    };
    for (const Cas &c : cas) {
        TCalculRecalPrix r = Facture();
        r.Imposer(c.figure, c.valeur);
        // Comparisons are strict here because an imposed figure equal to the gross has to leave an
        // exact 0, with no rounding residue that the dialog could take for a discount.
        EXPECT_DOUBLE_EQ(r.pourcRemise, 0) << c.nom;
        EXPECT_DOUBLE_EQ(r.TVA, 190) << c.nom;
        EXPECT_DOUBLE_EQ(r.timbre, 12.4) << c.nom;
        EXPECT_DOUBLE_EQ(r.valremise, 0) << c.nom;
    }
    // Without lines or tax every base is 0: whatever is imposed, no percentage.
    for (TFigureImposee f : {TFigureImposee::TotalHT, TFigureImposee::TotalTC, TFigureImposee::NetApayer,
                             TFigureImposee::Remise}) {
        // With no line and no tax, the gross figure and the divisor are both 0. This case ends
        // quietly at 0 %, unlike the next test, where the gross is not 0 but the divisor is.
        TCalculRecalPrix r(Timbre);
        r.Calculer({}, {});
        r.Imposer(f, 500);
        EXPECT_DOUBLE_EQ(r.pourcRemise, 0) << int(f);
        EXPECT_DOUBLE_EQ(r.TVA, 0) << int(f);
        EXPECT_DOUBLE_EQ(r.timbre, 0) << int(f);
    }
}

TEST(RecalculPrix, ABaseMadeOfTheTaxAloneIsRefused) {
    // The tax but no line: the gross totals equal the tax, and no percentage can reach a figure.
    for (TFigureImposee f : {TFigureImposee::TotalTC, TFigureImposee::NetApayer}) {
        // No stamp function is given, on purpose. With the 1 % stamp the gross net would be 50.5,
        // and 50.5 less the tax would leave 0.5 to divide by. Without it both gross totals are 50,
        // so imposing 40 means dividing a difference of 10 by 0.
        TCalculRecalPrix r;
        r.Calculer({}, {50, 0, 0});
        try {
            r.Imposer(f, 40);
            ADD_FAILURE() << int(f) << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Division par zéro.")) << int(f);
        }
        // The refusal comes before any figure is changed, so the percentage is still 0 once the
        // exception has been caught.
        EXPECT_DOUBLE_EQ(r.pourcRemise, 0) << int(f);
    }
}

TEST(RecalculPrix, DirectionAndStampFollowTheUsersChoice) {
    TCalculRecalPrix r = Facture();
    r.Imposer(TFigureImposee::RemiseP, 5);
    // Choosing a direction sets the sign and keeps the size: 5 becomes -5, which turns the
    // discount of 50 into -50 and the total into 1050. Going back restores 5 and 950, so the user
    // can switch freely without losing the typed percentage.
    r.ChoisirSens(true); // "Réhausse"
    EXPECT_DOUBLE_EQ(r.pourcRemise, -5);
    EXPECT_DOUBLE_EQ(r.valremise, -50);
    EXPECT_DOUBLE_EQ(r.ValTotalHT, 1050);
    EXPECT_EQ(r.Sens(), -1);
    r.ChoisirSens(false); // "Remise"
    EXPECT_DOUBLE_EQ(r.pourcRemise, 5);
    EXPECT_DOUBLE_EQ(r.ValTotalHT, 950);

    // The stamp included in the price: the net to pay becomes the total with tax.
    r = Facture();
    // Facture is taken afresh so that the 5 % above does not remain. Imposing 900 gives a total
    // with tax of 1121 and a net of 1132.16. Including the stamp then imposes 1121 as the net, and
    // the percentage rises from 10 to 131.4 / 1202.4, about 10.93.
    r.Imposer(TFigureImposee::TotalHT, 900);
    r.InclureTimbre();
    EXPECT_DOUBLE_EQ(r.ValNetApayer, 1121);
    EXPECT_NEAR(r.pourcRemise, (1252.4 - 1121) / 1202.4 * 100, 1e-9);
}

TEST(RecalculPrix, EachLineWorksBackToItsPriceOrQuantity) {
    TCalculRecalPrix r = Facture();
    r.Imposer(TFigureImposee::RemiseP, 10);
    const auto deuxDecimales = [](double p) { return std::round(p * 100) / 100; };
    // 33.33 × 0.9 is 29.997. The rounding function passed in brings it to 30, while an empty one
    // leaves the price unrounded, as the next check shows.
    EXPECT_DOUBLE_EQ(r.PrixRecalcule(3, 33.33, deuxDecimales), 30);
    EXPECT_DOUBLE_EQ(r.PrixRecalcule(3, 33.33, {}), 33.33 * 0.9);
    EXPECT_DOUBLE_EQ(r.PrixRecalcule(0, 40, deuxDecimales), 40); // no quantity: the price stays
    // Price and quantity mirror each other: each is scaled only when the other is not 0. A line
    // whose amount is 0 whatever is done to it keeps what the user entered.
    EXPECT_DOUBLE_EQ(r.QuantiteRecalculee(10, 100), 9);
    EXPECT_DOUBLE_EQ(r.QuantiteRecalculee(10, 0), 10); // no price: the quantity stays
}

// ---------------------------------------------------------------------------------------------
// The dialog over an invoice

class RecalculPrixDocTest : public DocArtFixture {
protected:
    // A sales invoice with VAT whose prices are rounded to two decimals.
    TGUID FactureVente() {
        // The update has to run before the document is opened on this category. The two-decimal
        // rounding set here is what later turns 33.33 × 1.05, or 34.9965, into 35.
        const TGUID cat = Categorie(1);
        Sql(QStringLiteral("update catfacture set flgtva = true, flgstknegatif = true, arrondi = 2 "
                           "where id = :id"),
            cat);
        return cat;
    }
    static double Champ(TFrBaseDocArt *f, int ligne, const char *champ) {
        TKvPgDataSet &ds = Lignes(f);
        double v = 0;
        // The field is read inside the callback, while the dataset stands on the requested row,
        // and its value is carried out through v. Rows count from 0.
        ds.ReadRow(ligne, [&] { v = ds.FieldByName(QLatin1String(champ))->AsFloat(); });
        return v;
    }
};

// All the cases share one document, so their order matters: the four that must leave it untouched
// come first, and the one that applies the percentage comes last. Moved earlier, it would leave a
// price of 90 and a modified document for the cases that expect 100 and no change.
TEST_F(RecalculPrixDocTest, TheQuestionsOfActualiserDecideWhetherTheDocumentChanges) {
    const TGUID cat = FactureVente();
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_NE(f, nullptr);
    Ligne(f, Article("A"), 10, 100, 19);
    f->ActualiseMontants();
    // Entering the line may itself mark the document as modified. Clearing the flag here leaves
    // the dialog as the only thing that can set it again.
    f->SetModifiedByUser(false);
    const QString confirmer = QStringLiteral("Voulez vous confirmer le recalcul ?");
    const QString nulle = QStringLiteral("Désolé la remise étant nulle, il n'y a rien à calculer !");
    struct Cas {
        const char *nom;
        double pourcentage;
        TPromptResult reponse;
        QString question;
        bool ferme, modifie;
    } cas[] = {
        {"no discount, OK: closed", 0, TPromptResult::OK, nulle, true, false},
        {"no discount, Cancel: stays", 0, TPromptResult::Cancel, nulle, false, false},
        {"No: closed unchanged", 10, TPromptResult::No, confirmer, true, false},
        {"Cancel: stays", 10, TPromptResult::Cancel, confirmer, false, false},
        {"Yes: applied", 10, TPromptResult::Yes, confirmer, true, true},
    };
    for (const Cas &c : cas) {
        auto dlg = TFormRecalPrix::CreateRecalPrix(f);
        dlg->EdRemiseP()->SetValue(c.pourcentage);
        // -1 is neither Accepted nor Rejected, so any close of the dialog, whichever result it
        // gives, can be told from a dialog that stayed open.
        dlg->setResult(-1);
        prompts.Add(c.reponse);
        // The list of questions grows from case to case, so the new one is found at the size noted
        // before the click. The answer is queued beforehand because the click asks its question
        // before returning.
        const int avant = prompts.Asked().size();
        dlg->btActualiserClick();
        ASSERT_EQ(prompts.Asked().size(), avant + 1) << c.nom;
        EXPECT_EQ(prompts.Asked().at(avant).Text, c.question) << c.nom;
        EXPECT_EQ(dlg->result() != -1, c.ferme) << c.nom;
        EXPECT_EQ(f->ModifiedByUser(), c.modifie) << c.nom;
        EXPECT_DOUBLE_EQ(Champ(f, 0, "prixuht"), c.modifie ? 90 : 100) << c.nom;
    }
    QCoreApplication::processEvents();
    // The footer is read once pending events have run. It follows the recalculated line: 10 × 90
    // is 900.
    EXPECT_DOUBLE_EQ(Entete(f, "montantht"), 900);
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// Three of the four ways are covered here, and the line discounts have their own test below. The
// articles are shared, but each case opens a new document, so one way never starts from figures
// another has changed.
TEST_F(RecalculPrixDocTest, TheFourWaysChangeTheLinesOrTheGlobalDiscount) {
    const TGUID cat = FactureVente();
    Sql(QStringLiteral("update catfacture set flgremisetht = true where id = :id"), cat);
    const TGUID a = Article("A"), b = Article("B"), c0 = Article("C");
    struct Cas {
        const char *nom;
        QCheckBox *(TFormRecalPrix::*voie)() const;
        double pourcentage;
        double prixA, quantiteA, prixC, quantiteC, remiseEntete;
    } cas[] = {
        // A: 10 × 33.33, B: 4 × 25, C: 3 × 0.
        {"a raise of 5 % on the prices, rounded", &TFormRecalPrix::cbPrix, -5, 35, 10, 0, 3, 0},
        {"the quantities; the line without price keeps its own", &TFormRecalPrix::cbQuantite, 10, 33.33, 9, 0,
         3, 0},
        {"the global discount", &TFormRecalPrix::cbTotal, 10, 33.33, 10, 0, 3, 43.33},
    };
    for (const Cas &c : cas) {
        TFrBaseDocArt *f = OuvrirArt(cat);
        ASSERT_NE(f, nullptr) << c.nom;
        Ligne(f, a, 10, 33.33);
        Ligne(f, b, 4, 25);
        Ligne(f, c0, 3, 0);
        f->ActualiseMontants();
        auto dlg = TFormRecalPrix::CreateRecalPrix(f);
        // 10 × 33.33 + 4 × 25 + 3 × 0 is 433.3. Ten percent of it gives the 43.33 expected when
        // the global discount is chosen, with prices and quantities untouched.
        ASSERT_DOUBLE_EQ(dlg->Figures().TotalHTBrut, 433.3) << c.nom;
        // A click toggles a check box, so the way that is already checked is left alone.
        if (QCheckBox *voie = ((*dlg).*(c.voie))(); !voie->isChecked())
            voie->click();
        dlg->EdRemiseP()->SetValue(c.pourcentage);
        prompts.Add(TPromptResult::Yes);
        dlg->btActualiserClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.nom;
        EXPECT_DOUBLE_EQ(Champ(f, 0, "prixuht"), c.prixA) << c.nom;
        EXPECT_NEAR(Champ(f, 0, "quantite"), c.quantiteA, 1e-9) << c.nom;
        EXPECT_DOUBLE_EQ(Champ(f, 2, "prixuht"), c.prixC) << c.nom;
        EXPECT_DOUBLE_EQ(Champ(f, 2, "quantite"), c.quantiteC) << c.nom;
        EXPECT_DOUBLE_EQ(Champ(f, 2, "remise"), 0) << c.nom;
        // This also covers the first two ways: they work on the lines and must leave the header
        // discount at 0.
        EXPECT_NEAR(Entete(f, "remise"), c.remiseEntete, 1e-9) << c.nom;
        // Only one way is ever checked.
        int coches = 0;
        for (QCheckBox *v : {dlg->cbPrix(), dlg->cbQuantite(), dlg->cbTotal(), dlg->cbRemisesArt()})
            coches += v->isChecked() ? 1 : 0;
        EXPECT_EQ(coches, 1) << c.nom;
    }
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(RecalculPrixDocTest, TheLineDiscountWayIsOfferedForPercentagesAndTakesTheGlobalDiscountIn) {
    const TGUID cat = Categorie(1, false, 0); // the discount category is chosen on the document
    Sql(QStringLiteral("update catfacture set flgstknegatif = true, flgremisetht = true where id = :id"),
        cat);
    struct Cas {
        const char *nom;
        int typeRemise;
        bool offerte;
        double remiseArt; // the line discounts as the dialog reads them
    } cas[] = {
        {"a percentage", 1, true, 100},
        {"an amount per unit, counted by amount", 2, false, 100},
    };
    for (const Cas &c : cas) {
        const TGUID catRemise = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into catpayrem (id, categorie, remise, toutcli, toutart, typex) values (:id, "
                "'Remise', 0, 'O', 'O', :t)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(catRemise);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(c.typeRemise);
        q->Execute();
        TFrBaseDocArt *f = OuvrirArt(cat);
        ASSERT_NE(f, nullptr) << c.nom;
        TFrBaseDoc::SelectionnerComboRecuperation(f->Liste(QStringLiteral("CatRemise")), catRemise);
        // The change handler is called directly after the selection, and its events are run, so
        // that the line added next is entered under the chosen discount category.
        f->CatRemisePropertiesEditValueChanged(nullptr);
        QCoreApplication::processEvents();
        Ligne(f, Article("A"), 10, 100);
        TKvPgDataSet &ds = Lignes(f);
        ds.First();
        ds.Edit();
        // 10 % of the line, or 10 a unit: 100 either way.
        ds.FieldByName(QStringLiteral("remise"))->SetAsFloat(10);
        // The line is recomputed while still in edit, between setting the discount and posting it,
        // so the posted row carries amounts that include the discount.
        f->modListfact()->calculHorizontal();
        ds.Post();
        TKvPgDataSet *h = f->ModFact()->Facture();
        // Edit is called only from browse, as the header may already be in edit or insert after
        // the line was entered.
        if (h->State() == dsBrowse)
            h->Edit();
        h->FieldByName(QStringLiteral("remise"))->SetAsFloat(90);
        f->ActualiseMontants();

        auto dlg = TFormRecalPrix::CreateRecalPrix(f);
        EXPECT_DOUBLE_EQ(dlg->Figures().remiseArt, c.remiseArt) << c.nom;
        // Both types reach the same total: 100 on the line plus 90 on the remaining 900 is 190.
        // Only the way offered differs, since a single percentage cannot be written into a
        // discount kept as an amount per unit.
        EXPECT_DOUBLE_EQ(dlg->Figures().valremise, 190) << c.nom;
        EXPECT_EQ(dlg->cbRemisesArt()->isEnabled(), c.offerte) << c.nom;
        if (!c.offerte)
            continue;
        dlg->cbRemisesArt()->click();
        prompts.Add(TPromptResult::Yes);
        dlg->btActualiserClick();
        // No percentage is typed: the dialog starts from the document's own 190 / 1000. Applying
        // it writes 19 % on the line and empties the header discount, so the 90 is moved into the
        // line and not counted twice.
        EXPECT_DOUBLE_EQ(Champ(f, 0, "remise"), 19) << c.nom;
        EXPECT_DOUBLE_EQ(Entete(f, "remise"), 0) << c.nom;
    }
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(RecalculPrixDocTest, ATypedTotalOrRPrixOpensTheDialogWithThatFigureImposed) {
    const TGUID cat = FactureVente();
    TFrBaseDocArt *f = OuvrirArt(cat);
    ASSERT_NE(f, nullptr);
    Ligne(f, Article("A"), 10, 100);
    f->ActualiseMontants();
    auto taper = [](QLineEdit *AEditeur, const char *ATexte) {
        // The whole text is selected first so that typing replaces the displayed total, and Return
        // commits the entry, which is what opens the dialog.
        AEditeur->selectAll();
        QTest::keyClicks(AEditeur, QString::fromUtf8(ATexte));
        QTest::keyClick(AEditeur, Qt::Key_Return);
    };
    struct Cas {
        const char *nom;
        std::function<void()> voie;
        double pourcentage;
    } cas[] = {
        {"a typed HT", [&] { taper(f->findChild<Tkv7DBEditMontant *>(QStringLiteral("Montantht")), "900"); },
         10},
        {"a typed net to pay",
         [&] { taper(f->findChild<Tkv7DBEditMontant *>(QStringLiteral("NetAPayer")), "950"); }, 5},
        {"R prix", [&] { f->BarItem(QStringLiteral("vtInvCalculer"))->OnClick(nullptr); }, 0},
    };
    for (const Cas &c : cas) {
        // -1 matches none of the expected percentages, so a dialog that was never read cannot pass
        // for the 0 of "R prix".
        double vu = -1;
        bool ouvert = false;
        // The timer is armed before the action because the modal dialog holds the call until it
        // closes. The timer fires inside the dialog's own event loop, reads the percentage and
        // rejects it; without that the test would wait forever. It captures locals by reference,
        // so processEvents below also lets it fire within this iteration if no dialog opened.
        QTimer::singleShot(0, [&] {
            if (auto *d = dynamic_cast<TFormRecalPrix *>(QApplication::activeModalWidget())) {
                ouvert = true;
                vu = d->Figures().pourcRemise;
                d->reject();
            }
        });
        c.voie();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ouvert) << c.nom;
        // There is neither tax nor stamp here, so 900 out of 1000 gives 10 and a net of 950 gives
        // 5. The button imposes nothing and shows the document's own 0.
        EXPECT_NEAR(vu, c.pourcentage, 1e-9) << c.nom;
        // Closed without applying: the document is as its lines give it.
        EXPECT_DOUBLE_EQ(Entete(f, "montantht"), 1000) << c.nom;
        EXPECT_DOUBLE_EQ(Entete(f, "ttc"), 1000) << c.nom;
    }
    EXPECT_EQ(f->BarItem(QStringLiteral("vtInvCalculer"))->Caption(), QStringLiteral("R prix"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

} // namespace
