/*
 * Adds three export settings, a result file, a bin folder and a one-character column separator, to
 * the shared manager of stored models. The base frame keeps the tree and the focused model; the
 * overrides here copy the three values from model to editors and back, each calling the inherited
 * version first. A picker variant locks these editors and runs the focused script instead of
 * editing it. Two windows, one per variant, only choose their frame class and are registered by
 * identifier at the end.
 */
#include "reports/FrKvEditExpData.h"

#include "framework/Formes.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "reports/DataScriptListes.h"
#include "reports/FrKvListeParamExpData.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

QLineEdit *ExpDataEditeur(const char *ANom) {
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(ANom));
    return e;
}

} // namespace

TFrKvEditExpData::TFrKvEditExpData(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrKvEditTexte(AOwner, std::move(AInfoClass)) {
    FedSortie = ExpDataEditeur("edSortie");
    FbtSortie = new QPushButton(QStringLiteral("..."));
    FbtSortie->setObjectName(QStringLiteral("btSortie"));
    FbtSortie->setToolTip(QStringLiteral("Choisir le fichier résultat"));
    // Inside a dialog, an auto-default button could be triggered by Enter typed in a line edit.
    FbtSortie->setAutoDefault(false);
    auto *ligneSortie = new QHBoxLayout;
    ligneSortie->addWidget(FedSortie, 1);
    ligneSortie->addWidget(FbtSortie);
    FedCorbeille = ExpDataEditeur("edCorbeille");
    FedSeparateur = ExpDataEditeur("edSeparateur");
    FedSeparateur->setMaxLength(1);
    FedSeparateur->setMaximumWidth(FedSeparateur->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) +
                                   12);
    QFormLayout *form = FormeEditeurs();
    // Read once, before inserting: with the file editor on row 4, the new rows become 5, 6 and 7.
    // The base constructor must already have built the form, since FormeEditeurs raises an error
    // otherwise.
    const int r = LigneFichier();
    form->insertRow(r + 1, QStringLiteral("Fichier résultat"), ligneSortie);
    form->insertRow(r + 2, QStringLiteral("Répertoire corbeille"), FedCorbeille);
    form->insertRow(r + 3, QStringLiteral("Séparateur de colonnes"), FedSeparateur);
    connect(FbtSortie, &QPushButton::clicked, this, [this] { ChoisirSortie(); });
}

std::unique_ptr<TDataScript> TFrKvEditExpData::GetDataScriptClass() const {
    return std::make_unique<TDataScriptExp>();
}

// The current text is passed in and the chosen path comes back in the same variable; a refusal
// leaves the editor as it was. The model itself changes only in LireEditeurs.
void TFrKvEditExpData::ChoisirSortie() {
    QString chemin = FedSortie->text();
    if (Prompts::ChoisirFichierEnregistrer(
            QString(), QStringLiteral("Fichiers csv (*.csv);;Archives rar (*.rar);;Tous les fichiers (*.*)"),
            chemin))
        FedSortie->setText(chemin);
}

void TFrKvEditExpData::AfficherModele(TDataScript &AModele) {
    TFrKvEditTexte::AfficherModele(AModele);
    if (auto *e = dynamic_cast<TDataScriptExp *>(&AModele)) {
        FedSortie->setText(e->Sortie);
        FedCorbeille->setText(e->Corbeille);
        FedSeparateur->setText(QString(e->Separateur));
    }
}

void TFrKvEditExpData::LireEditeurs(TDataScript &AModele) {
    TFrKvEditTexte::LireEditeurs(AModele);
    auto *e = dynamic_cast<TDataScriptExp *>(&AModele);
    if (!e)
        return;
    const QString texte = FedSeparateur->text();
    // An empty editor means a semicolon: clearing a comma stores ';' and counts as a change, while
    // clearing an existing ';' does not.
    const QChar separateur = texte.isEmpty() ? QLatin1Char(';') : texte.front();
    // Leaving here when nothing differs keeps flgModifie as the inherited reading left it, so
    // merely displaying a model does not mark it as modified.
    if (e->Sortie == FedSortie->text() && e->Corbeille == FedCorbeille->text() && e->Separateur == separateur)
        return;
    e->Sortie = FedSortie->text();
    e->Corbeille = FedCorbeille->text();
    e->Separateur = separateur;
    e->flgModifie = true;
}

// ---------------------------------------------------------------------------------------------

TFrKvChoixExpData::TFrKvChoixExpData(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrKvEditExpData(AOwner, std::move(AInfoClass)) {}

void TFrKvChoixExpData::CreateFrame() {
    TFrKvEditExpData::CreateFrame();
    ModeChoix();
    edSortie()->setReadOnly(true);
    // Hidden as well, because a read-only line edit still accepts setText, which ChoisirSortie
    // calls.
    btSortie()->setVisible(false);
    edCorbeille()->setReadOnly(true);
    edSeparateur()->setReadOnly(true);
}

// Runs the focused model by its id; does nothing when no model is focused.
void TFrKvChoixExpData::EditerModele() {
    if (const TDataScript *m = ModeleCourant())
        ExecuterScript(m->Id);
}

// ---------------------------------------------------------------------------------------------

TFoKvEditExpData::TFoKvEditExpData(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvEditExpData"));
    setWindowTitle(QStringLiteral("Construction des scripts d'exportation"));
    resize(1200, 720);
}

TFrBaseFicheClass TFoKvEditExpData::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvEditExpData>();
}

TFoKvChoixExpData::TFoKvChoixExpData(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvChoixExpData"));
    setWindowTitle(QStringLiteral("Choix d'un script d'exportation"));
    resize(1200, 720);
}

TFrBaseFicheClass TFoKvChoixExpData::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvChoixExpData>();
}

namespace {
// Built during static initialisation, so no explicit call is needed here. Each identifier is the
// key to its window and must stay distinct.
const TInscription gInscriptionExpData([] {
    InscrireFenetre("{0AAB55C2-43F3-4B9D-8732-6184E8984E6E}", FormeClasseOf<TFoKvEditExpData>(),
                    InfoParamsClassOf<TCustomInfoParams>());
    InscrireFenetre("{C3D2809E-A01B-4F30-9E4B-D0B3125374AF}", FormeClasseOf<TFoKvChoixExpData>(),
                    InfoParamsClassOf<TCustomInfoParams>());
});
} // namespace
