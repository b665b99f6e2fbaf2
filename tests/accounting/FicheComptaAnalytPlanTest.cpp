// The analytic plan page over a real dossier, offscreen, made as the settings window makes it:
// the percentage and order rules, a dossier without axes, the axes (order kept, synchronisation
// by the stored source), the section tree and record, the keys and their lines, the cascade rule
// and its simulation, and a refused save that keeps the input.

#include "accounting/FicheComptaAnalytPlan.h"

#include "framework/SettingsDialogInfos.h"
#include "platform/FormatSettings.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaAnalytPlanFixture.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(ComptaAnalytRegles, PercentageTakesEitherMarkAndMustBeAbove0AndAtMost100) {
    // One typed text, whether it is accepted, and the value read, which counts just for the
    // accepted ones.
    struct Cas {
        const char *texte;
        bool accepte;
        double valeur;
    };
    // The bounds differ: 100 is taken and 0 is not, while 0,01 is enough. Spaces around the number
    // are ignored, two marks in one number are refused, and so is "inf", which a plain conversion
    // to double can accept.
    const Cas cas[] = {
        {"100", true, 100},   {"0", false, 0},     {"-5", false, 0},         {"100,5", false, 0},
        {"abc", false, 0},    {"", false, 0},      {"33,333", true, 33.333}, {" 12.5 ", true, 12.5},
        {"0,01", true, 0.01}, {"1,2.3", false, 0}, {"inf", false, 0},
    };
    // The same table runs under both decimal marks, so what is accepted must not depend on the
    // setting. The setting is shared by the whole process and is put back after each pass, or
    // later tests would format their numbers with the wrong mark.
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        const QChar avant = FormatSettings().DecimalSeparator;
        FormatSettings().DecimalSeparator = sep;
        for (const Cas &c : cas) {
            double v = -1;
            EXPECT_EQ(ComptaAnalytLirePourcentage(QString::fromUtf8(c.texte), v), c.accepte)
                << c.texte << " / " << sep.toLatin1();
            if (c.accepte) {
                EXPECT_DOUBLE_EQ(v, c.valeur) << c.texte;
            }
        }
        FormatSettings().DecimalSeparator = avant;
    }
}

TEST(ComptaAnalytRegles, OrderIsTheWholeNumberTypedElse10) {
    // The whole text must be an integer once its spaces are trimmed: "2.5" is not cut to 2, nor
    // "7a" to 7, and both give 10. Negative orders are kept.
    const std::pair<const char *, int> cas[] = {{"20", 20},  {" 5 ", 5}, {"-3", -3}, {"abc", 10},
                                                {"2.5", 10}, {"", 10},   {"7a", 10}};
    for (const auto &[texte, ordre] : cas)
        EXPECT_EQ(ComptaAnalytOrdre(QString::fromUtf8(texte)), ordre) << texte;
}

TEST(ComptaAnalytRegles, StoredCodesShowTheirItemAndAnUnknownCodeTheFirst) {
    using F = TFrKvFicheComptaAnalytPlan;
    // The comparison ignores case: MAGASIN and Structure find codes that are stored in lower case.
    EXPECT_EQ(F::IndexCode(F::CodesSource(), QStringLiteral("MAGASIN")), 3);
    // An unknown or empty code gives 0 and not -1, so the combo still shows an item.
    EXPECT_EQ(F::IndexCode(F::CodesSource(), QStringLiteral("inconnu")), 0);
    EXPECT_EQ(F::IndexCode(F::CodesControle(), QStringLiteral("bloquer")), 1);
    EXPECT_EQ(F::IndexCode(F::CodesNature(), QStringLiteral("Structure")), 2);
    EXPECT_EQ(F::IndexCode(F::CodesNature(), QString()), 0);
    // Codes and items are matched by position, so an entry added to one list and not to the other
    // would show or save the wrong choice.
    EXPECT_EQ(F::ItemsSource().size(), F::CodesSource().size());
    EXPECT_EQ(F::ItemsNature().size(), F::CodesNature().size());
}

// The tests write their rows first and call Page afterwards, because the page reads the dossier
// when it is made; a later direct write needs Actualiser. Answers are queued in prompts before the
// click that asks, and Messages then tells what was asked.
class FicheComptaAnalytPlan : public ComptaAnalytDossierTest {
protected:
    // The pages go first, while the dossier they work on is still there; the base class takes it
    // down last. The list holds guarded pointers, so a host that is already gone reads as null and
    // deleting it does nothing.
    void TearDown() override {
        for (QWidget *w : hotes)
            delete w;
        QCoreApplication::processEvents();
        ComptaAnalytDossierTest::TearDown();
    }

    // Asks the settings registry for the page, as the window does, and returns nullptr when it
    // gives nothing or another type; the tests check this before going on. The host owns the page
    // and is not shown.
    TFrKvFicheComptaAnalytPlan *Page() {
        auto *hote = new QWidget;
        // Recorded before the page is made, so that TearDown frees the host even when no page came
        // of it.
        hotes.append(hote);
        auto *f = dynamic_cast<TFrKvFicheComptaAnalytPlan *>(
            SettingsDialogInfos().execute(hote, TSD_COMPTAANALYTIQUE, 0, TGUID()));
        if (f) {
            auto *l = new QVBoxLayout(hote);
            l->addWidget(f);
            hote->resize(1100, 650);
        }
        return f;
    }
    // The texts of the questions asked since the last call.
    QStringList Messages() {
        QStringList l;
        // Starts after the questions already returned. After two questions and a call, a third
        // question makes the next call return that one alone; a call with nothing new returns an
        // empty list.
        for (int i = FVus; i < prompts.Asked().size(); ++i)
            l << prompts.Asked().at(i).Text;
        FVus = int(prompts.Asked().size());
        return l;
    }
    static QStringList Items(const TKvComboBox *c) {
        QStringList l;
        for (int i = 0; i < c->ItemCount(); ++i)
            l << c->ItemText(i);
        return l;
    }
    // The tree as "code(children)" in order.
    static QString Arbre(const TKvTreeList *t) {
        // The lambda calls itself through its own name, which needs a declared std::function type:
        // auto could not be captured in its own initialiser. A leaf gives its code alone, and GRP
        // with two children gives "GRP(ATE COM)".
        std::function<QString(const QTreeWidgetItem *)> noeud = [&](const QTreeWidgetItem *n) {
            QString s = n->text(TFrKvFicheComptaAnalytPlan::ColSecCode);
            if (n->childCount() > 0) {
                QStringList e;
                for (int i = 0; i < n->childCount(); ++i)
                    e << noeud(n->child(i));
                s += QLatin1Char('(') + e.join(QLatin1Char(' ')) + QLatin1Char(')');
            }
            return s;
        };
        QStringList l;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            l << noeud(t->topLevelItem(i));
        return l.join(QLatin1Char(' '));
    }
    // The key's lines as displayed, such as "ATE=33.33 COM=66.67", with the decimal mark in force;
    // empty when there are none.
    static QString Lignes(const TFrKvFicheComptaAnalytPlan *f) {
        QStringList l;
        const TKvTreeList *t = f->ArbreLignesCle();
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            l << t->topLevelItem(i)->text(TFrKvFicheComptaAnalytPlan::ColLigneCode) + QLatin1Char('=') +
                     t->topLevelItem(i)->text(TFrKvFicheComptaAnalytPlan::ColLignePourcentage);
        return l.join(QLatin1Char(' '));
    }
    // Takes the first item that begins with the text, since items read "code — label". A code that
    // begins another, as ATE does ATE-1, gets whichever comes first. An absent item is reported as
    // a failure, but the test goes on.
    static void Choisir(TKvComboBox *c, const QString &ADebut) {
        for (int i = 0; i < c->ItemCount(); ++i)
            if (c->ItemText(i).startsWith(ADebut)) {
                c->SetItemIndex(i);
                return;
            }
        ADD_FAILURE() << "absent : " << ADebut.toStdString();
    }
    // Makes the first node with this code current, which loads its record. When the node is
    // already current, Qt signals no change and the record stays as it is. The ASSERT leaves this
    // helper alone, not the test that called it.
    static void Focaliser(TFrKvFicheComptaAnalytPlan *f, const char *ACode) {
        QTreeWidgetItem *trouve = nullptr;
        f->ArbreSections()->ForEachNode([&](QTreeWidgetItem *n) {
            if (!trouve && n->text(TFrKvFicheComptaAnalytPlan::ColSecCode) == QLatin1String(ACode))
                trouve = n;
        });
        ASSERT_NE(trouve, nullptr) << ACode;
        f->ArbreSections()->setCurrentItem(trouve);
    }
    // A plan of one axis with a structure, an auxiliary, an inactive and a group section, and two
    // principal sections under the group.
    QString Plan() {
        // GRP is created before ATE and COM because they need its id as their parent. The
        // insertion order, OLD before GRP, differs from the order of the codes, which the tree
        // test relies on.
        const QString axe = Axe("CENTRES");
        ids.insert(QStringLiteral("ADM"), Section(axe, "ADM", "structure"));
        ids.insert(QStringLiteral("ENT"), Section(axe, "ENT", "auxiliaire"));
        // The last two arguments are imputable and active: OLD is inactive, and GRP below may not
        // receive amounts itself.
        ids.insert(QStringLiteral("OLD"), Section(axe, "OLD", "auxiliaire", QString(), true, false));
        ids.insert(QStringLiteral("GRP"), Section(axe, "GRP", "principale", QString(), false));
        ids.insert(QStringLiteral("ATE"),
                   Section(axe, "ATE", "principale", ids.value(QStringLiteral("GRP"))));
        ids.insert(QStringLiteral("COM"),
                   Section(axe, "COM", "principale", ids.value(QStringLiteral("GRP"))));
        return axe;
    }

    // Answers the page's questions from a queue, in order. A question nobody prepared for ends up
    // in Unexpected, which most tests check at their end.
    TScriptedPrompts prompts;
    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> hotes;
    // The ids of the sections by code, as text in braces; a query takes them as they are, while
    // the JSON comparison has to strip the braces.
    QHash<QString, QString> ids;
    // How many of the asked questions Messages has already returned.
    int FVus = 0;
};

TEST_F(FicheComptaAnalytPlan, WithoutAxesTheDefaultsShowAndTheActionsDoNothing) {
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitleNode(), QStringLiteral("Comptabilité analytique"));
    EXPECT_EQ(f->cbAxe()->ItemCount(), 0);
    EXPECT_TRUE(f->AxeId().IsEmpty());
    EXPECT_EQ(f->edAxeCode()->text(), QString());
    EXPECT_EQ(f->cbSourceMetier()->currentText(), QStringLiteral("Manuel"));
    EXPECT_EQ(f->cbModeControle()->currentText(), QStringLiteral("Avertir (souple)"));
    EXPECT_FALSE(f->chkObligatoire()->isChecked());
    EXPECT_TRUE(f->chkAxeActif()->isChecked());
    // Sections and keys belong to an axis, so without one their groups are disabled as well as the
    // synchronisation.
    EXPECT_FALSE(f->btSynchroniser()->isEnabled());
    EXPECT_FALSE(f->grpSections()->Enabled());
    EXPECT_FALSE(f->grpSection()->Enabled());
    EXPECT_FALSE(f->grpClesDeversements()->Enabled());
    EXPECT_EQ(Items(f->cbSecParent()), QStringList{QStringLiteral("(Aucune — racine)")});
    // The handlers are called directly, past the disabled buttons, so each must itself do nothing,
    // and silently, when there is no axis.
    f->btSauverSectionClick();
    f->btSauverCleClick();
    f->btSynchroniserClick();
    f->btTesterDevClick();
    EXPECT_EQ(Messages(), QStringList());
    // Saving a cascade rule is the one action that speaks up here. Neither a key nor a source
    // section exists, and the missing key is reported first.
    prompts.Add(TPromptResult::OK);
    f->btSauverDevClick();
    EXPECT_EQ(Messages(),
              QStringList{QStringLiteral("Enregistrez ou sélectionnez d'abord une clé de répartition.")});
    // The three counts are added up, so 0 means that none of the tables received a row.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT (SELECT count(*) FROM compta_analyt_sections) + (SELECT count(*) FROM "
                              "compta_analyt_cles) + (SELECT count(*) FROM compta_analyt_repartitions)")),
        QStringLiteral("0"));
    // With nothing to save, the page still answers true.
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(FicheComptaAnalytPlan, SavingAnAxisKeepsItsOrderAndANewOneComesLast) {
    // The orders 5 and 7 are neither positions in the list nor consecutive, so a save that
    // renumbered the axes would show.
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO compta_analyt_axes (code, libelle, ordre, mode_controle, source_metier, obligatoire) "
        "VALUES"
        " ('CENTRES', 'Centres', 5, 'bloquer', 'manuel', true), ('PRODUITS', 'Produits', 7, 'avertir', "
        "'catarticle', false)"));
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Items(f->cbAxe()),
              (QStringList{QStringLiteral("CENTRES — Centres"), QStringLiteral("PRODUITS — Produits")}));
    EXPECT_EQ(f->cbModeControle()->currentText(), QStringLiteral("Bloquer (strict)"));
    EXPECT_TRUE(f->chkObligatoire()->isChecked());
    // Selecting the other axis loads its record into the fields.
    f->cbAxe()->SetItemIndex(1);
    EXPECT_EQ(f->edAxeCode()->text(), QStringLiteral("PRODUITS"));
    // The spaces around the label are dropped by the save, as the combo text shows afterwards.
    f->edAxeLibelle()->setText(QStringLiteral("  Lignes de produits "));
    // Kept to show that the save updates this axis and leaves it selected, instead of creating
    // another.
    const TGUID produits = f->AxeId();
    f->btSauverAxeClick();
    ASSERT_EQ(Messages(), QStringList());
    EXPECT_EQ(f->AxeId(), produits);
    EXPECT_EQ(f->cbAxe()->currentText(), QStringLiteral("PRODUITS — Lignes de produits"));
    // The order has no part in what was typed, yet the save must send it back unchanged, together
    // with the source.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT ordre || ' ' || source_metier FROM compta_analyt_axes WHERE code = "
                              "'PRODUITS'")),
        QStringLiteral("7 catarticle"));

    // Nothing is written yet: the empty id is what makes the next save an insertion, and index -1
    // shows that no stored axis is selected.
    f->btNouvelAxeClick();
    EXPECT_TRUE(f->AxeId().IsEmpty());
    EXPECT_EQ(f->cbAxe()->ItemIndex(), -1);
    EXPECT_EQ(f->edAxeLibelle()->text(), QString());
    f->edAxeCode()->setText(QStringLiteral("MAG"));
    Choisir(f->cbSourceMetier(), QStringLiteral("Magasins"));
    f->btSauverAxeClick();
    // The label was left empty, so the item ends right after its separator.
    EXPECT_EQ(f->cbAxe()->currentText(), QStringLiteral("MAG — "));
    // The order 3 is the two axes already there plus one; it is not derived from their stored
    // orders 5 and 7.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT ordre || ' ' || source_metier FROM compta_analyt_axes WHERE code = 'MAG'")),
              QStringLiteral("3 magasin"));
    EXPECT_TRUE(f->btSynchroniser()->isEnabled());
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(FicheComptaAnalytPlan, SynchronisationFollowsTheStoredSourceAndReportsItsCounts) {
    // The manual axis has the lower order, so the page opens on it.
    Axe("A-MANUEL", 1);
    Axe("B-MAG", 2, "magasin");
    db->ExecuteDirect(QStringLiteral("INSERT INTO magazin (nom) VALUES ('Alger'), ('Oran')"));
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->btSynchroniser()->isEnabled());
    Choisir(f->cbSourceMetier(), QStringLiteral("Magasins")); // not saved: the stored source decides
    EXPECT_FALSE(f->btSynchroniser()->isEnabled());
    f->cbAxe()->SetItemIndex(1);
    EXPECT_TRUE(f->btSynchroniser()->isEnabled());
    // The opposite case: the stored source is still the shops, so an unsaved change to manual does
    // not take the button away.
    Choisir(f->cbSourceMetier(), QStringLiteral("Manuel"));
    EXPECT_TRUE(f->btSynchroniser()->isEnabled());
    // The report is itself a message to be answered, so its reply is queued before the click.
    prompts.Add(TPromptResult::OK);
    f->btSynchroniserClick();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral(
                              "Synchronisation terminée : 2 section(s) créée(s), 0 mise(s) à jour.")});
    // Each shop gave one section whose code is the shop's name, and the tree was reloaded without
    // a call to Actualiser.
    EXPECT_EQ(Arbre(f->ArbreSections()), QStringLiteral("Alger Oran"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(FicheComptaAnalytPlan, TheTreeAndTheSectionCombosOfTheKeys) {
    Plan();
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->grpSections()->Enabled());
    EXPECT_TRUE(f->grpClesDeversements()->Enabled());
    // Sections are sorted by code at each level, and the inactive one is listed too.
    EXPECT_EQ(Arbre(f->ArbreSections()), QStringLiteral("ADM ENT GRP(ATE COM) OLD"));
    EXPECT_TRUE(f->ArbreSections()->topLevelItem(2)->isExpanded());
    // Loading focuses the first root, which in turn fills the record with ADM.
    EXPECT_EQ(f->ArbreSections()->FocusedNode(), f->ArbreSections()->topLevelItem(0));
    EXPECT_EQ(f->edSecCode()->text(), QStringLiteral("ADM"));
    EXPECT_EQ(f->cbSecNature()->currentText(), QStringLiteral("Structure"));
    // The tree shows the nature as stored, in lower case, whereas the combo above shows its label.
    EXPECT_EQ(f->ArbreSections()->topLevelItem(0)->text(TFrKvFicheComptaAnalytPlan::ColSecNature),
              QStringLiteral("structure"));
    // Seven items: the root choice and all six sections, including the group, the inactive one and
    // the section being shown.
    EXPECT_EQ(f->cbSecParent()->ItemCount(), 7);
    // Imputable and active sections as targets; the auxiliary and structure ones as sources.
    EXPECT_EQ(Items(f->cbCleDestSec()),
              (QStringList{QStringLiteral("ADM — Section ADM"), QStringLiteral("ENT — Section ENT"),
                           QStringLiteral("ATE — Section ATE"), QStringLiteral("COM — Section COM")}));
    EXPECT_EQ(f->cbCleDestSec()->ItemIndex(), 0);
    // The nature is added to the text, and the principal sections are left out, as is OLD, which
    // is auxiliary but inactive.
    EXPECT_EQ(Items(f->cbDevSource()), (QStringList{QStringLiteral("ADM — Section ADM (structure)"),
                                                    QStringLiteral("ENT — Section ENT (auxiliaire)")}));

    Focaliser(f, "COM");
    // Compared as ids rather than as texts, so the way they are written does not matter.
    EXPECT_EQ(f->SectionId(), TextToGuid(ids.value(QStringLiteral("COM"))));
    // GRP takes no amounts itself, yet it can be a parent.
    EXPECT_EQ(f->cbSecParent()->currentText(), QStringLiteral("GRP — Section GRP"));
    EXPECT_TRUE(f->chkSecImputable()->isChecked());
    Focaliser(f, "OLD");
    EXPECT_FALSE(f->chkSecActif()->isChecked());
    EXPECT_EQ(f->cbSecParent()->currentText(), QStringLiteral("(Aucune — racine)"));
}

TEST_F(FicheComptaAnalytPlan, NewSectionsAndSubSectionsStartFromTheirDefaults) {
    Plan();
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    Focaliser(f, "ATE");
    // The sub-section takes just its parent from the section on display; the other fields start as
    // for any new section. ATE stays focused in the tree while SectionId is empty.
    f->btSousSectionClick();
    EXPECT_TRUE(f->SectionId().IsEmpty());
    EXPECT_EQ(f->edSecCode()->text(), QString());
    EXPECT_EQ(f->cbSecParent()->currentText(), QStringLiteral("ATE — Section ATE"));
    EXPECT_EQ(f->cbSecNature()->currentText(), QStringLiteral("Principale"));
    EXPECT_TRUE(f->chkSecImputable()->isChecked());
    EXPECT_TRUE(f->chkSecActif()->isChecked());
    f->btNouvelleSectionClick();
    EXPECT_EQ(f->cbSecParent()->currentText(), QStringLiteral("(Aucune — racine)"));

    f->btSousSectionClick(); // the section shown before is new: a root again
    EXPECT_EQ(f->cbSecParent()->currentText(), QStringLiteral("(Aucune — racine)"));
    // A click on the node still focused shows its section again.
    Focaliser(f, "ATE");
    // ATE never lost the focus, so focusing it again signals no change and the new, unsaved
    // section stays on display.
    EXPECT_TRUE(f->SectionId().IsEmpty());
    // Emitted by hand in place of a mouse click, which is what brings the record back when the
    // current node does not change.
    emit f->ArbreSections()->itemClicked(f->ArbreSections()->FocusedNode(), 0);
    EXPECT_EQ(f->edSecCode()->text(), QStringLiteral("ATE"));
    f->btSousSectionClick();
    // The spaces are dropped before saving: the tree and the table both hold ATE-1.
    f->edSecCode()->setText(QStringLiteral(" ATE-1 "));
    f->edSecLibelle()->setText(QStringLiteral("Presse"));
    f->edSecUnite()->setText(QStringLiteral("Heure"));
    Choisir(f->cbSecNature(), QStringLiteral("Auxiliaire"));
    f->btSauverSectionClick();
    // The save reloads the tree, puts the section under the parent chosen in the record and
    // focuses it.
    EXPECT_EQ(Arbre(f->ArbreSections()), QStringLiteral("ADM ENT GRP(ATE(ATE-1) COM) OLD"));
    EXPECT_EQ(f->ArbreSections()->FocusedNode()->text(TFrKvFicheComptaAnalytPlan::ColSecCode),
              QStringLiteral("ATE-1"));
    EXPECT_FALSE(f->SectionId().IsEmpty());
    // In SQL a null operand makes the whole concatenation null, so this one comparison also shows
    // that all four values were filled. The nature is stored as its code and not as the label
    // chosen.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT code || '/' || nature || '/' || unite_oeuvre || '/' || (parent_id = '%1') "
                         "FROM compta_analyt_sections WHERE id = '%2'")
                         .arg(ids.value(QStringLiteral("ATE")), GUIDToString(f->SectionId()))),
              QStringLiteral("ATE-1/auxiliaire/Heure/true"));
    // A new auxiliary section becomes a source of the cascade.
    EXPECT_TRUE(Items(f->cbDevSource()).contains(QStringLiteral("ATE-1 — Presse (auxiliaire)")));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(FicheComptaAnalytPlan, KeyLinesTakeValidPercentagesReplaceASectionsLineAndSaveTwoDecimals) {
    Plan();
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edClePct()->text(), QStringLiteral("50"));
    const QString attention = QStringLiteral("Saisissez un pourcentage strictement compris entre 0 et 100.");
    Choisir(f->cbCleDestSec(), QStringLiteral("ATE"));
    // Each refused text asks one question, so one answer is queued per round; an answer left over
    // or missing would upset the following rounds. No line may be added.
    for (const char *refuse : {"0", "-5", "100,5", "cinquante"}) {
        prompts.Add(TPromptResult::OK);
        f->edClePct()->setText(QString::fromUtf8(refuse));
        f->btAjouterLigneCleClick();
        EXPECT_EQ(Messages(), QStringList{attention}) << refuse;
    }
    EXPECT_EQ(Lignes(f), QString());
    // The upper bound is included.
    f->edClePct()->setText(QStringLiteral("100"));
    f->btAjouterLigneCleClick();
    EXPECT_EQ(Lignes(f), QStringLiteral("ATE=100"));
    f->edClePct()->setText(QStringLiteral("33,333"));
    f->btAjouterLigneCleClick(); // the same section: its line is replaced
    // The percentage is rounded when the line is added, 33.333 to 33.33, so what is shown is what
    // will be sent. With 66.67 the total is then exactly 100.
    EXPECT_EQ(Lignes(f), QStringLiteral("ATE=33.33"));
    Choisir(f->cbCleDestSec(), QStringLiteral("COM"));
    f->edClePct()->setText(QStringLiteral("66.67"));
    f->btAjouterLigneCleClick();
    Choisir(f->cbCleDestSec(), QStringLiteral("ENT"));
    // This brings the total to 105, which adding a line does not check; the total is judged at the
    // save. Removing the line below brings it back to 100.
    f->edClePct()->setText(QStringLiteral("5"));
    f->btAjouterLigneCleClick();
    EXPECT_EQ(Lignes(f), QStringLiteral("ATE=33.33 COM=66.67 ENT=5"));
    // The removal acts on the current line, here ENT, the third.
    f->ArbreLignesCle()->setCurrentItem(f->ArbreLignesCle()->topLevelItem(2));
    f->btSupprimerLigneCleClick();
    // Ids are sent in lower case and without braces: mid(1, 36) skips the opening brace and takes
    // the 36 characters of the id.
    EXPECT_EQ(f->LignesCleJson(), QStringLiteral(R"([{"section_id":"%1","pourcentage":33.33},)"
                                                 R"({"section_id":"%2","pourcentage":66.67}])")
                                      .arg(ids.value(QStringLiteral("ATE")).mid(1, 36).toLower(),
                                           ids.value(QStringLiteral("COM")).mid(1, 36).toLower()));
    f->edCleCode()->setText(QStringLiteral("K-ATE"));
    f->edCleLibelle()->setText(QStringLiteral("Ateliers"));
    prompts.Add(TPromptResult::OK);
    f->btSauverCleClick();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Clé de répartition enregistrée.")});
    // After the save the page holds the id given to the new key, selects it and shows its lines.
    EXPECT_FALSE(f->CleId().IsEmpty());
    EXPECT_EQ(f->cbCle()->currentText(), QStringLiteral("K-ATE — Ateliers"));
    EXPECT_EQ(Lignes(f), QStringLiteral("ATE=33.33 COM=66.67"));
    // trim_scale removes trailing zeros, so the comparison does not depend on the scale of the
    // column. The ordering shows that the lines kept their places.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(trim_scale(pourcentage)::text, ' ' ORDER BY ordre) FROM "
                              "compta_analyt_cle_lignes")),
        QStringLiteral("33.33 66.67"));

    // With a comma as the decimal mark the lines show it and are sent the same.
    const QChar avant = FormatSettings().DecimalSeparator;
    // Shared by the whole process, so it is put back before the test ends.
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    // A new key starts without the lines of the one just saved.
    f->btNouvelleCleClick();
    EXPECT_EQ(Lignes(f), QString());
    Choisir(f->cbCleDestSec(), QStringLiteral("ADM"));
    // Typed with a point although the setting is a comma: both are read, and the line then shows
    // "12,5".
    f->edClePct()->setText(QStringLiteral("12.5"));
    f->btAjouterLigneCleClick();
    EXPECT_EQ(Lignes(f), QStringLiteral("ADM=12,5"));
    // JSON allows no comma in a number, so the text sent must ignore the display setting.
    EXPECT_TRUE(f->LignesCleJson().endsWith(QStringLiteral(R"("pourcentage":12.5}])")));
    FormatSettings().DecimalSeparator = avant;
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(FicheComptaAnalytPlan, ARefusedKeyKeepsWhatWasTyped) {
    Plan();
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    f->btNouvelleCleClick();
    f->edCleCode()->setText(QStringLiteral("K90"));
    Choisir(f->cbCleDestSec(), QStringLiteral("ATE"));
    // A single line of 90 is valid on its own; it is the total that makes the save fail.
    f->edClePct()->setText(QStringLiteral("90"));
    f->btAjouterLigneCleClick();
    prompts.Add(TPromptResult::OK);
    f->btSauverCleClick();
    const QStringList m = Messages();
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Error);
    // Looks for the sentence inside the message, so other text around it does not matter.
    EXPECT_TRUE(m.first().contains(QStringLiteral("Les lignes de la clé totalisent 90 % au lieu de 100 %.")))
        << m.first().toStdString();
    // The id stays empty, so once the lines are corrected the next save is still a creation.
    EXPECT_TRUE(f->CleId().IsEmpty());
    EXPECT_EQ(f->edCleCode()->text(), QStringLiteral("K90"));
    EXPECT_EQ(Lignes(f), QStringLiteral("ATE=90"));
    // The key's own row is absent too: a refused save leaves no key without lines behind.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM compta_analyt_cles")), QStringLiteral("0"));
}

TEST_F(FicheComptaAnalytPlan, ACascadeRuleIsSavedForTheCurrentExerciseAndSimulated) {
    const QString axe = Plan();
    // A key that splits 12.5 % to ATE and 87.5 % to COM, and a validated piece of 800 allotted to
    // ADM, the structure section that will be the source. The piece lies in the open period, the
    // one the simulation covers.
    db->ExecuteDirect(
        QStringLiteral(
            "INSERT INTO compta_analyt_cles (id, axe_id, code) VALUES "
            "('0190a1b2-0c12-7000-8003-000000000001', "
            "'%1', 'K');"
            "INSERT INTO compta_analyt_cle_lignes (cle_id, ordre, section_id, pourcentage) VALUES"
            " ('0190a1b2-0c12-7000-8003-000000000001', 1, '%2', 12.5),"
            " ('0190a1b2-0c12-7000-8003-000000000001', 2, '%3', 87.5);"
            "INSERT INTO comptapieces (id, periode_id, date_comptable, statut) VALUES"
            " ('0190a1b2-0c12-7000-8001-000000000009', '%4', '2026-02-01', 'validee');"
            "INSERT INTO comptaecritures (id, piece_id, compte, debit) VALUES"
            " ('0190a1b2-0c12-7000-8002-000000000009', '0190a1b2-0c12-7000-8001-000000000009', '62', 800);"
            "INSERT INTO compta_analyt_ventilations (ecriture_id, axe_id, section_id, debit) VALUES"
            " ('0190a1b2-0c12-7000-8002-000000000009', '%1', '%5', 800);")
            .arg(axe, ids.value(QStringLiteral("ATE")), ids.value(QStringLiteral("COM")),
                 QLatin1String(POuvert), ids.value(QStringLiteral("ADM"))));
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Lignes(f), QStringLiteral("ATE=12.5 COM=87.5"));
    // Two answers, one for the simulation's report and one for the confirmation of the save.
    prompts.Add(TPromptResult::OK);
    prompts.Add(TPromptResult::OK);
    f->btTesterDevClick(); // no rule yet
    // Not a number, so the rule is saved with the order 10.
    f->edDevOrdre()->setText(QStringLiteral("premier"));
    f->btSauverDevClick();
    EXPECT_EQ(
        Messages(),
        (QStringList{
            QStringLiteral("Simulation du déversement réussie : 0 mouvement(s) de répartition secondaire "
                           "calculé(s) sur l'exercice."),
            QStringLiteral("Règle de déversement en cascade enregistrée pour l'exercice en cours.")}));
    // No source or period was chosen: the rule takes ADM, the first item of the source combo, and
    // the session's current period.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT ordre || ' ' || (periode_id = '%1') || ' ' || (section_source_id = '%2') "
                         "FROM compta_analyt_repartitions")
                         .arg(QLatin1String(POuvert), ids.value(QStringLiteral("ADM")))),
              QStringLiteral("10 true true"));
    prompts.Add(TPromptResult::OK);
    // The rule now has ADM's 800 to spread over the two lines of the key, 100 to ATE and 700 to
    // COM, which matches the 2 movements reported.
    f->btTesterDevClick();
    EXPECT_EQ(Messages(),
              QStringList{QStringLiteral("Simulation du déversement réussie : 2 mouvement(s) de répartition "
                                         "secondaire calculé(s) sur l'exercice.")});

    // Without a source section to spread, the second warning.
    db->ExecuteDirect(QStringLiteral("UPDATE compta_analyt_sections SET nature = 'principale'"));
    // Reads the sections again, which leaves the source combo empty. The key is still selected, so
    // the check for a key passes and the one for a source is reached.
    f->Actualiser();
    prompts.Add(TPromptResult::OK);
    f->btSauverDevClick();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral(
                              "Sélectionnez une section auxiliaire ou de structure source à déverser.")});
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// The listing answers the sections children first, as another server may: a section whose
// parent comes later is shown at the root.
class FicheComptaAnalytPlanOrdre : public FicheComptaAnalytPlan {
protected:
    // Puts a wrapper in place of the server's listing function that returns the same sections in
    // reverse, so the page meets children before their parents.
    void SetUp() override {
        FicheComptaAnalytPlan::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be tested here before the dossier is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rename comes first, because two functions cannot share a name and argument types.
        // The wrapper numbers the elements and aggregates them in descending order; coalesce keeps
        // an empty list as '[]', where jsonb_agg alone would give null.
        ExecAdmin(QStringLiteral(
            "ALTER FUNCTION public.compta_analyt_lister_sections(uuid, boolean) RENAME TO "
            "compta_analyt_lister_sections_essai;"
            "CREATE FUNCTION public.compta_analyt_lister_sections(p_axe uuid, p_actifs boolean) RETURNS "
            "jsonb "
            "LANGUAGE sql AS $$ SELECT coalesce(jsonb_agg(e ORDER BY n DESC), '[]') FROM "
            "jsonb_array_elements(public.compta_analyt_lister_sections_essai(p_axe, p_actifs)) "
            "WITH ORDINALITY AS t(e, n) $$;"));
    }
    // Undoes the replacement in the opposite order, dropping the wrapper to free the name, and
    // before the base class closes the dossier. Without a connection there is nothing to undo.
    void TearDown() override {
        if (db)
            ExecAdmin(QStringLiteral(
                "DROP FUNCTION public.compta_analyt_lister_sections(uuid, boolean);"
                "ALTER FUNCTION public.compta_analyt_lister_sections_essai(uuid, boolean) RENAME TO "
                "compta_analyt_lister_sections;"));
        FicheComptaAnalytPlan::TearDown();
    }
};

TEST_F(FicheComptaAnalytPlanOrdre, ASectionBeforeItsParentGoesToTheRoot) {
    Plan();
    TFrKvFicheComptaAnalytPlan *f = Page();
    ASSERT_NE(f, nullptr);
    // The exact reverse of ADM ENT GRP ATE COM OLD. COM and ATE arrive before GRP, find no node to
    // go under and stay at the root; they are not moved when GRP comes.
    EXPECT_EQ(Arbre(f->ArbreSections()), QStringLiteral("OLD COM ATE GRP ENT ADM"));
    // The first node of the tree is the one focused at loading, whatever its code.
    EXPECT_EQ(f->edSecCode()->text(), QStringLiteral("OLD"));
    // Its record still names its parent.
    Focaliser(f, "COM");
    // The parent shown in the record comes from the section's data and not from its place in the
    // tree, so the misplaced node does not lose its parent.
    EXPECT_EQ(f->cbSecParent()->currentText(), QStringLiteral("GRP — Section GRP"));
}

} // namespace
