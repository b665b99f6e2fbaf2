/*
 * Runs the prompt dialog through a table of user gestures and compares the number that prompt()
 * returns with the expected one. Each run hands RepondreAuDialogue a callback that acts on the
 * open dialog and copies out its title, question and button states, which the test compares after
 * prompt() has returned. Two further tests cover the form's registration and the copying of its
 * parameters.
 */
#include "framework/PromptDialog.h"

#include "FormesTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

// What the user does in the dialog before it closes.
enum class Geste { Ok, Decocher, DeuxiemePuisOk, Annuler, Echap, Fermer };

struct PromptCase {
    const char *name;
    QStringList answers;
    Geste geste;
    // Counts answers from 1, so "Non" in {"Oui", "Non"} is 2; -1 stands for no answer.
    int expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PromptCase.
void PrintTo(const PromptCase &c, std::ostream *os) {
    *os << c.name;
}

class PromptDialogTest : public ::testing::TestWithParam<PromptCase> {};

} // namespace

TEST_P(PromptDialogTest, AnswersTheCheckedAnswerOnOkElseMinusOne) {
    const PromptCase &c = GetParam();
    QString titre, question;
    QList<bool> etats;
    RepondreAuDialogue([&](TFoBase *d) {
        auto *dlg = dynamic_cast<TFoKvPrompt *>(d);
        // A failed ASSERT leaves only this lambda, not the test body.
        ASSERT_NE(dlg, nullptr);
        titre = dlg->windowTitle();
        question = dlg->PromptFrame()->Question()->text();
        const auto &checks = dlg->PromptFrame()->Checks();
        // exclusive answers are radio buttons, never check boxes
        EXPECT_EQ(dlg->findChildren<QRadioButton *>().size(), c.answers.size());
        EXPECT_TRUE(dlg->findChildren<QCheckBox *>().isEmpty());
        switch (c.geste) {
        case Geste::Decocher:
            // The first answer starts checked, so this click clears it and OK then has nothing to
            // return but -1.
            checks[0]->click();
            break;
        case Geste::DeuxiemePuisOk:
            checks[1]->click();
            break;
        case Geste::Annuler:
            dlg->btCancel()->click();
            return;
        case Geste::Echap: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dlg, &esc);
            return;
        }
        case Geste::Fermer:
            dlg->close();
            return;
        default:
            break;
        }
        // Reached only by the gestures that end with OK; the others return earlier and leave etats
        // empty.
        for (QRadioButton *b : checks)
            etats << b->isChecked();
        dlg->btValider()->click();
    });
    EXPECT_EQ(prompt(QStringLiteral("Choix"), QStringLiteral("Que faire ?"), c.answers), c.expected);
    EXPECT_EQ(titre, QStringLiteral("Choix"));
    EXPECT_EQ(question, QStringLiteral("Que faire ?"));
    if (c.geste == Geste::DeuxiemePuisOk) {
        EXPECT_EQ(etats, (QList<bool>{false, true, false})); // radio-like: the first is unchecked
    }
    // With no answers etats is empty and value(0) would be false, hence the second condition.
    if (c.geste == Geste::Ok && !c.answers.isEmpty()) {
        EXPECT_TRUE(etats.value(0)); // the first answer is proposed
    }
}

// NoAnswers expects 1 although there is no button to check. The names become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptDialogTest,
    ::testing::Values(PromptCase{"OkRightAway", {"Oui", "Non", "Peut-être"}, Geste::Ok, 1},
                      PromptCase{"Unchecked", {"Oui", "Non", "Peut-être"}, Geste::Decocher, -1},
                      PromptCase{"SecondAnswer", {"Oui", "Non", "Peut-être"}, Geste::DeuxiemePuisOk, 2},
                      PromptCase{"Cancel", {"Oui", "Non"}, Geste::Annuler, -1},
                      PromptCase{"Escape", {"Oui", "Non"}, Geste::Echap, -1},
                      PromptCase{"Closed", {"Oui", "Non"}, Geste::Fermer, -1},
                      PromptCase{"NoAnswers", {}, Geste::Ok, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PromptDialog, IsRegisteredUnderItsFixedGuid) {
    TFormeItem *item = Formes().ActionByClass(FormeClasseOf<TFoKvPrompt>());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Guid(), TextToGuid(QStringLiteral("{F1F2E14E-7CB9-42AB-B46C-62241F1F0D0C}")));
}

// Both parameter objects end up pointing at the local array, which therefore has to outlive them.
TEST(PromptDialog, AssignCopiesTheAnswersPointerNotTheArray) {
    TPrompts answers{{QStringLiteral("A"), 1}};
    TPromptInfoParams a, b;
    EXPECT_EQ(b.FResult, -1);
    a.FTitre = QStringLiteral("T");
    a.Fprompts = &answers;
    a.FResult = 1;
    b.assign(a);
    EXPECT_EQ(b.Fprompts, &answers);
    EXPECT_EQ(b.FTitre, QStringLiteral("T"));
    EXPECT_EQ(b.FResult, 1);
}
