/*
 * Shows the login's windows and brings back what the user enters. For the password and the dossier
 * choice, a TFoBase window names its frame class, and the frame builds its controls in its
 * constructor, fills them in CreateFrame and writes its answer into the shared InfoParams object
 * in BoutonOk. Buttons inside a frame act through the host window's btValiderClick or close, not
 * by calling BoutonOk or Cancel themselves. The administrator password has a plain QDialog
 * instead, whose text the caller reads after it closes. A static object at the end ties the two
 * framed windows to their GUIDs.
 */
#include "shell/LoginDialogs.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "platform/Registry.h"
#include "platform/layout/LayoutControl.h"

#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// A reveal button at the end of a password field.
void AjouterRevelation(QLineEdit *AEdit) {
    QAction *voir =
        AEdit->addAction(QIcon::fromTheme(QStringLiteral("view-visible")), QLineEdit::TrailingPosition);
    voir->setToolTip(QStringLiteral("Afficher le mot de passe"));
    // The action starts unchecked, which means "hidden", so the caller must already have set the
    // field to Password echo: nothing here sets the initial mode.
    voir->setCheckable(true);
    // The field is also the connection's context object, so the captured pointer is not used once
    // the field is destroyed.
    QObject::connect(voir, &QAction::toggled, AEdit,
                     [AEdit](bool on) { AEdit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
}

// No session, a session without a parameter database object and a database that is not connected
// all count as lost. Only the Connected() state is read; no query is sent.
bool ParamConnectionPerdue() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return !s || !s->IBParam() || !s->IBParam()->Connected();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Password window

void TMotdePasseInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class still hand over their base fields; the four names and passwords
    // here then keep their values.
    if (auto *p = dynamic_cast<const TMotdePasseInfoParams *>(&info)) {
        username = p->username;
        password = p->password;
        newusername = p->newusername;
        newpassword = p->newpassword;
    }
}

TFtKVMotDePasse::TFtKVMotDePasse(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TMotdePasseInfoParams>()) {
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setText(QStringLiteral("<b style='font-size:20pt'>VELMOR 7</b>"));
    FedUserName = new QLineEdit;
    FedUserName->setObjectName(QStringLiteral("edUserName"));
    FedUserName->setToolTip(QStringLiteral("Nom de l'Utilisateur"));
    FedUserName->setPlaceholderText(QStringLiteral("Nom de l'Utilisateur"));
    FedMP = new QLineEdit;
    FedMP->setObjectName(QStringLiteral("edMP"));
    FedMP->setEchoMode(QLineEdit::Password);
    FedMP->setPlaceholderText(QStringLiteral("Mot de passe"));
    AjouterRevelation(FedMP);
    FbtOk = new QPushButton(QStringLiteral("Valider"));
    FbtOk->setObjectName(QStringLiteral("btOk"));
    FbtOk->setDefault(true);
    // Both fields start empty, so the button starts disabled; ChampModifie enables it later.
    FbtOk->setEnabled(false);
    FConnectLost = new QLabel(QStringLiteral("Connexion perdue avec le serveur"));
    FConnectLost->setObjectName(QStringLiteral("ConnectLost"));
    FConnectLost->setAlignment(Qt::AlignCenter);
    FConnectLost->setStyleSheet(QStringLiteral("color: red"));
    TLayoutGroup *root = LayoutBase()->Root();
    root->AddItem(QStringLiteral("itmLogo"), logo)->SetShowCaption(false);
    root->AddItem(QStringLiteral("itmUserName"), FedUserName, QStringLiteral("Utilisateur"));
    root->AddItem(QStringLiteral("itmMP"), FedMP, QStringLiteral("Mot de passe"));
    root->AddItem(QStringLiteral("itmConnectLost"), FConnectLost)->SetShowCaption(false);
    // "Valider" and "Annuler" side by side at the right; Escape cancels as "Annuler" does.
    FbtAnnuler = new QPushButton(QStringLiteral("Annuler"));
    FbtAnnuler->setObjectName(QStringLiteral("btAnnuler"));
    auto *boutons = new QWidget;
    auto *rangee = new QHBoxLayout(boutons);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->addStretch(1);
    rangee->addWidget(FbtOk);
    rangee->addWidget(FbtAnnuler);
    TLayoutItem *ok = root->AddItem(QStringLiteral("itmOk"), boutons);
    ok->SetShowCaption(false);
    // The row must take the full width, otherwise the stretch before the buttons has no room to
    // push them to the right.
    ok->SetAlignHorz(ahClient);
    connect(FbtAnnuler, &QPushButton::clicked, this, [this] {
        if (TFoBase *w = HostWindow())
            w->close();
    });
    connect(FedUserName, &QLineEdit::textEdited, this, [this](const QString &t) {
        // the name is typed in upper case
        const int pos = FedUserName->cursorPosition();
        // setText emits textChanged but not textEdited, so this handler does not call itself. It
        // also sends the cursor to the end, hence the saved position: typing "o" inside "DUPNT"
        // gives "DUPoNT" with the cursor at 4, and it stays at 4 in "DUPONT" instead of jumping to
        // 6.
        FedUserName->setText(t.toUpper());
        FedUserName->setCursorPosition(pos);
    });
    // textChanged also fires for text set by the program, so a name filled in by CreateFrame
    // counts for the button as a typed one does.
    connect(FedUserName, &QLineEdit::textChanged, this, [this] { ChampModifie(); });
    connect(FedMP, &QLineEdit::textChanged, this, [this] { ChampModifie(); });
    connect(FbtOk, &QPushButton::clicked, this, [this] {
        if (TFoBase *w = HostWindow())
            w->btValiderClick();
    });
    // click() does nothing on a disabled button, so Enter with an empty name or password is
    // ignored.
    connect(FedMP, &QLineEdit::returnPressed, FbtOk, &QPushButton::click);
    connect(FedUserName, &QLineEdit::returnPressed, FedMP, qOverload<>(&QWidget::setFocus));
}

void TFtKVMotDePasse::CreateFrame() {
    FChoixListe = true;
    TFrBaseFiche::CreateFrame();
    // The upper-casing is repeated here because the textEdited handler sees typing only.
    AvecDataChg([this] { FedUserName->setText(InfoParams()->username.toUpper()); });
    // Set explicitly, since filling in an empty name changes no text and ChampModifie would not
    // run.
    FConnectLost->setVisible(ParamConnectionPerdue());
    SetModifiedByUser(false);
}

void TFtKVMotDePasse::ChampModifie() {
    FbtOk->setEnabled(!FedUserName->text().isEmpty() && !FedMP->text().isEmpty());
    // The link is looked at again on each change of text, so the notice follows a connection lost
    // or restored while the window is open, at the next keystroke.
    FConnectLost->setVisible(ParamConnectionPerdue());
}

void TFtKVMotDePasse::BoutonOk() {
    // Validation can come from the host window without passing through the button, so its enabled
    // state is used as the test that both fields hold text. On refusal the parameters keep their
    // former name and password.
    if (!FbtOk->isEnabled()) {
        InfoParams()->flgError = true;
        return;
    }
    InfoParams()->flgError = false;
    InfoParams()->username = FedUserName->text();
    InfoParams()->password = FedMP->text();
    SetModifiedByUser(false);
}

// What was typed is not copied, so the parameters keep the pair they had. flgError is false here
// as after an accepted OK and does not tell the two apart.
void TFtKVMotDePasse::Cancel(TCloseAction &Action) {
    Action = caFree;
    InfoParams()->flgError = false;
    SetModifiedByUser(false);
}

// A dialog's frame: a title and a close button, no minimise or maximise.
void CadreDialogue(QWidget *AWindow) {
    // setWindowFlags replaces the whole set of flags, and CustomizeWindowHint drops the default
    // decorations, leaving just those listed. Qt hides a window that is already visible when its
    // flags change, so this belongs before the first show.
    AWindow->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint);
}

TFoKvMotdePasse::TFoKvMotdePasse(QWidget *aOwner) : TFoBase(aOwner) {
    CadreDialogue(this);
    setWindowTitle(QStringLiteral("Introduire le mot de passe"));
    resize(360, 260);
    ItmValider()->SetVisible(false);
}

TFrBaseFicheClass TFoKvMotdePasse::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFtKVMotDePasse>();
}

void TFoKvMotdePasse::FormShow() {
    TFoBase::FormShow();
    // the frame has its own "Valider"; the one a modal host shows would be a second button
    ItmValider()->SetVisible(false);
    // The name comes from the parameters, so typing starts in the password field.
    if (auto *f = dynamic_cast<TFtKVMotDePasse *>(GetFrame()))
        f->edMP()->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Dossier choice

void TChoixDossierOuvrirInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (auto *p = dynamic_cast<const TChoixDossierOuvrirInfoParams *>(&info)) {
        // Only the pointer is copied: both objects then refer to the caller's array, which must
        // live until CreateFrame has read it.
        PCodedossier = p->PCodedossier;
        FCodeDossier = p->FCodeDossier;
    }
}

TfrKvChoixDossierOuvrir::TfrKvChoixDossierOuvrir(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TChoixDossierOuvrirInfoParams>()) {
    FlbDossiers = new QListWidget;
    FlbDossiers->setObjectName(QStringLiteral("lbDossiers"));
    FlbDossiers->setToolTip(QStringLiteral("Choisir un dossier"));
    FMemo = new QPlainTextEdit;
    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->setToolTip(QStringLiteral("Observation"));
    FMemo->setReadOnly(true);
    FMemo->setMaximumHeight(70);
    TLayoutGroup *root = LayoutBase()->Root();
    TLayoutItem *liste = root->AddItem(QStringLiteral("itmDossiers"), FlbDossiers);
    liste->SetShowCaption(false);
    liste->SetAlignHorz(ahClient);
    liste->SetAlignVert(avClient);
    TLayoutItem *memo = root->AddItem(QStringLiteral("itmMemo"), FMemo);
    memo->SetShowCaption(false);
    memo->SetAlignHorz(ahClient);
    connect(FlbDossiers, &QListWidget::currentRowChanged, this, [this](int row) { AfficherLigne(row); });
    connect(FlbDossiers, &QListWidget::itemDoubleClicked, this, [this] {
        if (TFoBase *w = HostWindow())
            w->btValiderClick();
    });
}

QString TfrKvChoixDossierOuvrir::SaveIndexDos() {
    TRegistry reg;
    // The value is the dossier's name, not its id. A value that was never written reads as an
    // empty string.
    if (reg.OpenKey(TInfoUserDossier::CleRegistre, true) && reg.ValueExists(QStringLiteral("SaveIndexDos")))
        return reg.ReadString(QStringLiteral("SaveIndexDos"));
    return QString();
}

void TfrKvChoixDossierOuvrir::SetSaveIndexDos(const QString &v) {
    TRegistry reg;
    if (reg.OpenKey(TInfoUserDossier::CleRegistre, true))
        reg.WriteString(QStringLiteral("SaveIndexDos"), v);
}

void TfrKvChoixDossierOuvrir::CreateFrame() {
    FChoixListe = true;
    TFrBaseFiche::CreateFrame();
    SetTitleForm(QStringLiteral("Choisir un dossier à ouvrir"));
    const TKvArrayInteger *ids = InfoParams()->PCodedossier;
    TInfoUserDossier *s = InfoUserDossierExistant();
    // Without ids or without a connection the list stays empty and no error is raised; BoutonOk
    // then ends as a cancel.
    if (ids && !ids->empty() && s && s->IBParam() && s->IBParam()->Connected()) {
        // The ids are integers of our own lookup; they are passed as one array parameter.
        QStringList liste;
        for (int32_t id : *ids)
            liste << QString::number(id);
        std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(
            s->IBParam(),
            QStringLiteral("select d.id, d.dossier, d.dbname, d.observation from dossiers d "
                           "where d.id = any(string_to_array(:ids, ',')::integer[]) order by d.dossier")));
        // Ids 3 and 12 travel as the text "3,12", so the statement is the same for any number of
        // them. An id with no row in dossiers is left out, and a repeated id yields one row.
        q->Params().ParamByName(QStringLiteral("ids"))->SetAsString(liste.join(QLatin1Char(',')));
        q->Execute();
        while (!q->Eof()) {
            auto *item = new QListWidgetItem(q->AsString(1), FlbDossiers);
            item->setData(Qt::UserRole, q->AsInt32(0));
            // Row i of the list, FDbNames[i] and FObservations[i] describe the same dossier.
            // Sorting the list or adding to just one of the three would show the wrong details.
            FDbNames << q->AsString(2);
            FObservations << q->AsString(3);
            q->Next();
        }
        q->Close();
    }
    // The first row is the fallback, or -1 for an empty list. With ALPHA and BETA listed and
    // "beta" remembered, row 1 is selected; a dossier renamed since then falls back to row 0.
    int choisi = FlbDossiers->count() > 0 ? 0 : -1;
    const QString dernier = SaveIndexDos();
    for (int i = 0; i < FlbDossiers->count(); ++i)
        if (FlbDossiers->item(i)->text().compare(dernier, Qt::CaseInsensitive) == 0) {
            choisi = i;
            break;
        }
    FlbDossiers->setCurrentRow(choisi);
    // Called directly because setCurrentRow emits nothing when the row does not change, as with -1
    // on an empty list.
    AfficherLigne(choisi);
    SetModifiedByUser(false);
}

void TfrKvChoixDossierOuvrir::AfficherLigne(int ARow) {
    // Row -1, meaning no selection, lands here and empties the memo.
    if (ARow < 0 || ARow >= FDbNames.size()) {
        FMemo->clear();
        return;
    }
    FMemo->setPlainText(FDbNames[ARow] + QLatin1Char('\n') + FObservations[ARow]);
}

void TfrKvChoixDossierOuvrir::BoutonOk() {
    InfoParams()->flgError = false;
    QListWidgetItem *item = FlbDossiers->currentItem();
    if (!item) {
        // nothing chosen: the window closes as cancelled
        if (TFoBase *w = HostWindow())
            w->SetModalResult(mrCancel);
        InfoParams()->flgError = true;
        return;
    }
    InfoParams()->FCodeDossier = item->data(Qt::UserRole).toInt();
    // The name is remembered on OK only, so cancelling leaves the previous choice in the registry.
    SetSaveIndexDos(item->text());
    SetModifiedByUser(false);
}

void TfrKvChoixDossierOuvrir::Cancel(TCloseAction &Action) {
    Action = caFree;
    InfoParams()->flgError = false;
    SetModifiedByUser(false);
}

TFoKvChoixDossierOuvrir::TFoKvChoixDossierOuvrir(QWidget *aOwner) : TFoBase(aOwner) {
    CadreDialogue(this);
    setWindowTitle(QStringLiteral("Choisir un dossier à ouvrir"));
    resize(420, 360);
}

TFrBaseFicheClass TFoKvChoixDossierOuvrir::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvChoixDossierOuvrir>();
}

// ---------------------------------------------------------------------------------------------
// Administrator password

TFoKvRootPassWord::TFoKvRootPassWord(QWidget *aOwner) : QDialog(aOwner) {
    CadreDialogue(this);
    setWindowTitle(QStringLiteral("Mot de passe Admin"));
    auto *lay = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Entrer le mot de passe ADMIN"));
    FEdit = new QLineEdit;
    FEdit->setObjectName(QStringLiteral("edRootPassWord"));
    FEdit->setEchoMode(QLineEdit::Password);
    FEdit->setPlaceholderText(QStringLiteral("Entrer le mot de passe ADMIN"));
    AjouterRevelation(FEdit);
    label->setBuddy(FEdit);
    FbtValider = new QPushButton(QStringLiteral("Valider"));
    FbtValider->setDefault(true);
    // Enter presses the default button only while it is enabled, so an empty password cannot be
    // accepted. Escape or the close button rejects the dialog.
    FbtValider->setEnabled(false);
    lay->addWidget(label);
    lay->addWidget(FEdit);
    auto *bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(FbtValider);
    lay->addLayout(bas);
    connect(FEdit, &QLineEdit::textChanged, this,
            [this](const QString &t) { FbtValider->setEnabled(!t.isEmpty()); });
    connect(FbtValider, &QPushButton::clicked, this, &QDialog::accept);
    if (aOwner) {
        // The size must be settled before the move, which uses half of it. For an owner centred at
        // (500, 400) and a dialog of 300 by 100, whose own centre is (149, 49), the corner goes to
        // (351, 351).
        adjustSize();
        move(aOwner->geometry().center() - rect().center());
    }
}

// Gives the text whether the dialog was accepted or rejected; the caller has to check the dialog's
// result first.
QString TFoKvRootPassWord::Password() const {
    return FEdit->text();
}

namespace {
// Each parameter class must match the one its frame passes to TFrBaseFiche, since the frame casts
// to it.
const TInscription gInscription([] {
    InscrireFenetre("{645869DC-4BB7-40D4-84AF-ADDF71F1045B}", FormeClasseOf<TFoKvMotdePasse>(),
                    InfoParamsClassOf<TMotdePasseInfoParams>(), true);
    InscrireFenetre("{02797DAE-B8CA-41FF-916E-4FF6B3815871}", FormeClasseOf<TFoKvChoixDossierOuvrir>(),
                    InfoParamsClassOf<TChoixDossierOuvrirInfoParams>(), true);
});
} // namespace
