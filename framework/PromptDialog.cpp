/*
 * Shows a question with its answers and returns the number of the one checked. prompt() numbers
 * the answers and passes them by pointer in the parameters; the window names the frame class, and
 * the frame builds one button per answer and writes the choice straight into FResult. A callback
 * then copies that field out to prompt(). FResult is the single record of the choice, and the
 * buttons are set from it.
 */
#include "framework/PromptDialog.h"

#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

TPromptInfoParams::TPromptInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {
    FResult = -1;
}

void TPromptInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class give only their base part; the fields below then keep their
    // values.
    if (auto *p = dynamic_cast<const TPromptInfoParams *>(&info)) {
        FTitre = p->FTitre;
        FQuestion = p->FQuestion;
        Fprompts = p->Fprompts;
        FResult = p->FResult;
    }
}

TFrKvPrompt::TFrKvPrompt(QWidget *aOwner) : TFrBaseFiche(aOwner, InfoParamsClassOf<TPromptInfoParams>()) {
    FQuestion = new QLabel;
    FQuestion->setObjectName(QStringLiteral("Question"));
    FQuestion->setWordWrap(true);
    FQuestion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FQuestion->setFixedHeight(70);
    FQuestion->setAttribute(Qt::WA_TranslucentBackground);
    TLayoutItem *itmQuestion = LayoutBase()->Root()->AddItem(QStringLiteral("itmQuestion"), FQuestion);
    itmQuestion->SetShowCaption(false);
    itmQuestion->SetAlignHorz(ahClient);
    FgrpCheck = LayoutBase()->Root()->AddGroup(QStringLiteral("grpCheck"));
    FgrpCheck->SetShowCaption(false);
    FgrpCheck->SetAlignHorz(ahClient);
    FgrpCheck->SetAlignVert(avClient);
}

void TFrKvPrompt::CreateFrame() {
    FChoixListe = true; // no change tracking
    TFrBaseFiche::CreateFrame();
    SetTitleForm(InfoParams()->FTitre);
    FQuestion->setText(InfoParams()->FQuestion);
    if (const PPrompts answers = InfoParams()->Fprompts) {
        for (const TPrompt &p : *answers) {
            // Exclusive choices read as such; the frame keeps them exclusive itself, so that a
            // click on the chosen answer still leaves none chosen.
            auto *box = new QRadioButton(p.Fprompt);
            box->setAutoExclusive(false);
            // The tag holds the answer's number and is set before any toggle can reach
            // ChoixModifie, which reads it back.
            box->setProperty("tag", p.FResult);
            connect(box, &QRadioButton::toggled, this, [this, box](bool) { ChoixModifie(box); });
            TLayoutItem *item = FgrpCheck->AddItem(QStringLiteral("itmCheck%1").arg(Fchecks.size() + 1), box);
            item->SetShowCaption(false);
            item->SetAlignHorz(ahClient);
            Fchecks.append(box);
        }
        // Checks the answer whose number FResult already holds, such as the first one proposed by
        // prompt().
        SynchroniserChoix();
    }
    SetModifiedByUser(false);
}

void TFrKvPrompt::ChoixModifie(QRadioButton *ABox) {
    // Buttons changed by SynchroniserChoix also emit toggled; without this test they would
    // overwrite FResult while it is being shown.
    if (flgDataChg())
        return;
    // With answer 1 checked, a click on 2 sets FResult to 2 and the synchronisation unchecks 1. A
    // second click on 2 unchecks it, which gives -1 and leaves no button checked.
    InfoParams()->FResult = ABox->isChecked() ? ABox->property("tag").toInt() : -1;
    SynchroniserChoix();
}

void TFrKvPrompt::SynchroniserChoix() {
    AvecDataChg([this] {
        for (QRadioButton *box : Fchecks)
            box->setChecked(box->property("tag").toInt() == InfoParams()->FResult);
    });
}

void TFrKvPrompt::BoutonOk() {
    SetModifiedByUser(false);
}

TFoKvPrompt::TFoKvPrompt(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Prompt"));
    resize(493, 325);
    // Annuler and Ok side by side at the bottom right.
    TLayoutGroup *buttons = GrpRoot()->AddGroup(QStringLiteral("dxLayoutGroup1"));
    buttons->SetShowCaption(false);
    buttons->SetDirection(ldHorizontal);
    buttons->SetAlignHorz(ahRight);
    buttons->SetAlignVert(avBottom);
    FbtCancel = new QPushButton(QStringLiteral("Annuler"));
    FbtCancel->setObjectName(QStringLiteral("btCancel"));
    FbtCancel->setFixedWidth(100);
    FbtCancel->setAutoDefault(false);
    connect(FbtCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    buttons->AddItem(QStringLiteral("itmCancel"), FbtCancel)->SetShowCaption(false);
    // The base window's own validation item joins the same group after Annuler, so both share one
    // row.
    GrpRoot()->MoveTo(ItmValider(), buttons);
    btValider()->setText(QStringLiteral("Ok"));
    btValider()->setToolTip(QStringLiteral("Ok"));
    btValider()->setFixedWidth(100);
    btValider()->setFocus();
}

TFrBaseFicheClass TFoKvPrompt::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvPrompt>();
}

int prompt(const QString &Atitre, const QString &AQuestion, const QStringList &answers) {
    TPrompts prompts;
    // Numbers start at 1, so two answers get 1 and 2, and -1 stays free to mean none.
    for (int i = 0; i < answers.size(); ++i)
        prompts.push_back({answers[i], i + 1});
    // Kept as the answer when the second callback below is not run.
    int result = -1;
    Formes().execute(
        FormeClasseOf<TFoKvPrompt>(),
        [&](TCustomInfoParams &p) {
            auto &params = static_cast<TPromptInfoParams &>(p);
            params.FTitre = Atitre;
            params.FQuestion = AQuestion;
            // Points at the local vector, so the dialog must be finished with it before execute
            // returns.
            params.Fprompts = &prompts;
            params.FResult = 1; // the first answer is proposed
        },
        [&](TCustomInfoParams &p) { result = static_cast<TPromptInfoParams &>(p).FResult; }, false);
    return result;
}

namespace {
// Pairs the window with its parameter class at load time; the static casts in prompt() depend on
// this pairing.
const TInscription gInscription([] {
    InscrireFenetre("{F1F2E14E-7CB9-42AB-B46C-62241F1F0D0C}", FormeClasseOf<TFoKvPrompt>(),
                    InfoParamsClassOf<TPromptInfoParams>());
});
} // namespace
