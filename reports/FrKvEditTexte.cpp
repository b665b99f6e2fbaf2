/*
 * Runs the edit cycle of a text model: its text goes to the modal editor as a UTF-8 stream, and
 * each save comes back through EnregistrerTexte into the same model. FEdite designates that model
 * during the edit and FEnregistre records that a save took place, which decides whether the tree
 * is reloaded afterwards. Nouveau joins the same path once its model is stored and shown.
 */
#include "reports/FrKvEditTexte.h"

#include "kit/Kv7SynEdit.h"
#include "kit/KvEditeurText.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/popup/TreeList.h"
#include "platform/prompts/Prompts.h"
#include "reports/DataScriptListes.h"

#include <QtCore/QBuffer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

TFrKvEditTexte::TFrKvEditTexte(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrKvCollection(AOwner, std::move(AInfoClass)) {
    Action(1)->setText(QStringLiteral("Modifier le texte"));
    btEditer()->setToolTip(QStringLiteral("Modifier le texte dans l'éditeur"));
    // Made in the constructor, so ActualiserMenu can use it without a null test.
    FmnNouveau = new QAction(QStringLiteral("Nouveau"), PopupActions());
    FmnNouveau->setObjectName(QStringLiteral("mnNouveau"));
    PopupActions()->insertAction(Action(0), FmnNouveau);
    connect(FmnNouveau, &QAction::triggered, this, [this] { TraiterAction([this] { Nouveau(); }); });
}

void TFrKvEditTexte::ActualiserMenu() {
    TFrKvCollection::ActualiserMenu();
    FmnNouveau->setEnabled(Action(0)->isEnabled());
}

void TFrKvEditTexte::Nouveau() {
    TKvTreeNode *classe = NoeudClasse();
    if (!classe || !EnregistrerCourant())
        return;
    const TDataScript *c = ModeleDe(classe);
    // Virtual call: the derived manager decides which family of model is created.
    std::unique_ptr<TDataScript> m = GetDataScriptClass();
    m->CreateNouveau(c->IdAppli, c->IdClass);
    m->Titre = QStringLiteral("Nouveau");
    // A refused insert frees the model and leaves the tree as it was.
    m->SaveDataItemToDataBase();
    TKvTreeNode *n = AjouterNoeudModele(std::move(m));
    ++FCount;
    ActualiserLegende();
    TreeData()->ShowNode(n);
    EditerModele();
}

void TFrKvEditTexte::EditerModele() {
    auto *m = dynamic_cast<TDataScriptTexte *>(ModeleCourant());
    if (!m)
        return;
    // A copy, because the reload destroys the model that m points to.
    const TGUID id = m->Id;
    // The UTF-8 byte order mark goes first: a text "é" gives the bytes EF BB BF C3 A9.
    QByteArray octets = QByteArrayLiteral("\xEF\xBB\xBF") + m->LireTexte().toUtf8();
    // The buffer reads octets in place, so octets is declared first and outlives it.
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    FEdite = m;
    FEnregistre = false;
    // Clears FEdite on every exit, including an exception thrown by the editor.
    struct TFinEdition {
        TDataScriptTexte *&Edite;
        ~TFinEdition() { Edite = nullptr; }
    } fin{FEdite};
    EditerTexteModal(
        &flux, [this](Tkv7SynEdit &AEditeur) { EnregistrerTexte(AEditeur); }, m->Fichier, 0, 0, this);
    // However many saves the edit made, the tree reloads once, after the editor is closed (its
    // objects are made again: the edited one is let go first).
    FEdite = nullptr;
    if (FEnregistre)
        Actualiser(id);
}

void TFrKvEditTexte::EnregistrerTexte(Tkv7SynEdit &AEditeur) {
    if (!FEdite)
        return;
    FEdite->EcrireTexte(DecoderTexte(AEditeur.text().toUtf8()));
    // Set once the write has succeeded and before the parameters are read, so a query error below
    // still leads to a reload.
    FEnregistre = true;
    try {
        FEdite->RetreiveParamDataFromFile(QString(), false);
        FEdite->SaveDataItemToDataBase();
    } catch (const std::exception &e) {
        // The text stays saved; the stored parameters keep their former state.
        Prompts::ShowWarning(QStringLiteral("Texte enregistré, mais une requête est à corriger :\n") +
                             MessageException(e));
    }
}
