#include "kit/Kv7DlgConfirmReplace.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace {

// Two thirds of a height, rounded to the nearest pixel.
int DeuxTiers(int AHauteur) {
    return (AHauteur * 4 + 3) / 6;
}

} // namespace

TKv7ConfirmReplaceDialog::TKv7ConfirmReplaceDialog(QWidget *AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("Kv7ConfirmReplaceDialog"));
    setWindowTitle(QStringLiteral("Confirmer le remplacement"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    image->setAlignment(Qt::AlignTop);
    lblConfirmation = new QLabel;
    lblConfirmation->setObjectName(QStringLiteral("lblConfirmation"));
    lblConfirmation->setWordWrap(true);

    auto bouton = [this](const QString &ATexte, int AResultat) {
        auto *b = new QPushButton(ATexte);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, AResultat] { done(AResultat); });
        return b;
    };
    btnReplace = bouton(QStringLiteral("&Oui"), mrYes);
    btnReplace->setDefault(true);
    btnSkip = bouton(QStringLiteral("&Non"), mrNo);
    btnCancel = bouton(QStringLiteral("Annuler"), mrCancel);
    btnReplaceAll = bouton(QStringLiteral("Oui pour &tous"), mrYesToAll);

    auto *haut = new QHBoxLayout;
    haut->addWidget(image);
    haut->addWidget(lblConfirmation, 1);
    // The four buttons share the box's fixed width.
    auto *boutons = new QHBoxLayout;
    boutons->setSpacing(4);
    const int largeurs[] = {62, 62, 78, 104};
    int i = 0;
    for (QPushButton *b : {btnReplace, btnSkip, btnCancel, btnReplaceAll}) {
        b->setFixedWidth(largeurs[i++]);
        boutons->addWidget(b);
    }
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(5, 8, 5, 8);
    box->addLayout(haut, 1);
    box->addLayout(boutons);
    setFixedSize(328, 98);
}

TKv7ConfirmReplaceDialog::~TKv7ConfirmReplaceDialog() = default;

void TKv7ConfirmReplaceDialog::PrepareShow(const QRect &AEditorRect, int X, int Y1, int Y2,
                                           const QString &AReplaceText) {
    lblConfirmation->setText(QStringLiteral("Remplacer cette occurrence \"%1\" ?").arg(AReplaceText));
    const int w = width();
    const int h = height();
    const int droite = AEditorRect.left() + AEditorRect.width();
    int gauche;
    if (w >= AEditorRect.width())
        gauche = AEditorRect.left() - (w - AEditorRect.width()) / 2;
    else if (X + w > droite)
        gauche = droite - w;
    else
        gauche = X;
    // Near the bottom the box goes above the line, elsewhere below it.
    const int haut = Y2 > AEditorRect.top() + DeuxTiers(AEditorRect.height()) ? Y1 - h - 4 : Y2 + 4;
    move(gauche, haut);
}

QString TKv7ConfirmReplaceDialog::Question() const {
    return lblConfirmation->text();
}

QPushButton *TKv7ConfirmReplaceDialog::Bouton(TResultat AResultat) const {
    switch (AResultat) {
    case mrYes:
        return btnReplace;
    case mrNo:
        return btnSkip;
    case mrCancel:
        return btnCancel;
    case mrYesToAll:
        return btnReplaceAll;
    }
    return nullptr;
}
