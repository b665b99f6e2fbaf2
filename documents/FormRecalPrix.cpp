/*
 * Runs the dialog that recomputes a document's prices from an imposed total or discount. Calculer
 * reads the header and lines into FCalcul, AfficherValeurs copies its figures into the widgets,
 * and an edit goes through Imposer or ChoisirSens back to FCalcul before everything is shown
 * again. FAffichage and flgRB cut the loop that this redisplay would otherwise start through the
 * change handlers. After confirmation btActualiserClick picks one of the four Recalcul methods;
 * each rewrites the lines' discounts and the header's discount together, so that the imposed
 * discount is not counted twice.
 */
#include "documents/FormRecalPrix.h"

#include "data/KvPgDataSet.h"
#include "documents/FrBaseDocArt.h"
#include "documents/LigneChamps.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/ErrorSink.h"
#include "platform/FormatFloat.h"
#include "platform/editors/NumberEdit.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Shared by the read-only figures and the three total editors, so that both show amounts alike.
const QString FormatMontant = QStringLiteral("#,0.00");

// The label belongs to AParent; the object name lets it be found from outside, as the class gives
// no accessor to its labels.
QLabel *Figure(QWidget *AParent, const char *ANom) {
    auto *l = new QLabel(AParent);
    l->setObjectName(QLatin1String(ANom));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

TNumberEdit *Editeur(QWidget *AParent, const char *ANom, const QString &AFormat) {
    auto *e = new TNumberEdit(AParent);
    e->setObjectName(QLatin1String(ANom));
    e->SetDisplayFormat(AFormat);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(110);
    return e;
}

void Montrer(QLabel *ALabel, double AValeur, bool APourcent = false) {
    ALabel->setText(FormatFloat(FormatMontant, AValeur) + (APourcent ? QStringLiteral(" %") : QString()));
}

} // namespace

// The figures are read here, after construction, so the caller receives a dialog in which a figure
// can already be imposed. aEdit owns the dialog too, as its Qt parent: the returned pointer must
// be released while aEdit is alive, and the dialog then detaches itself from its parent.
std::unique_ptr<TFormRecalPrix> TFormRecalPrix::CreateRecalPrix(TFrBaseDocArt *aEdit) {
    std::unique_ptr<TFormRecalPrix> dlg(new TFormRecalPrix(aEdit));
    dlg->Calculer();
    return dlg;
}

// The stamp is computed through a callback that asks the document's module at each call, so
// FCalcul needs no knowledge of the document. Both editFact and the callback keep a bare pointer:
// aEdit must outlive the dialog.
TFormRecalPrix::TFormRecalPrix(TFrBaseDocArt *aEdit)
    : QDialog(aEdit), editFact(aEdit),
      FCalcul([aEdit](double AMontant) { return aEdit->ModFact()->calculTimbre(AMontant); }) {
    setObjectName(QStringLiteral("FormRecalPrix"));
    setWindowTitle(QStringLiteral("Recalcul des prix en imposant la remise ou autre"));
    Construire();
}

// Builds the three columns, then the four ways and the buttons. The editors' handlers are set
// last, once every widget they lead to through AfficherValeurs exists.
void TFormRecalPrix::Construire() {
    auto *racine = new QVBoxLayout(this);
    auto *colonnes = new QHBoxLayout;
    racine->addLayout(colonnes);

    auto *avant = new QGroupBox(QStringLiteral("Avant la remise"), this);
    auto *fa = new QFormLayout(avant);
    fa->addRow(QStringLiteral("Montant HT"), FlblBrutHT = Figure(avant, "lblBrutHT"));
    fa->addRow(QStringLiteral("TVA"), FlblBrutTVA = Figure(avant, "lblBrutTVA"));
    fa->addRow(QStringLiteral("TAXE"), FlblBrutTaxe = Figure(avant, "lblBrutTaxe"));
    fa->addRow(QStringLiteral("Montant TTC"), FlblBrutTTC = Figure(avant, "lblBrutTTC"));
    fa->addRow(QStringLiteral("Timbre"), FlblBrutTimbre = Figure(avant, "lblBrutTimbre"));
    fa->addRow(QStringLiteral("Net à payer"), FlblBrutNet = Figure(avant, "lblBrutNet"));
    colonnes->addWidget(avant);

    auto *remises = new QGroupBox(QStringLiteral("Remises"), this);
    auto *fr = new QFormLayout(remises);
    // Puts an amount and its percentage on one form row, two thirds to one third. The layout has
    // no parent until addRow takes it, so each result must be added to the form.
    auto paire = [remises](QWidget *AGauche, QWidget *ADroite) {
        auto *h = new QHBoxLayout;
        h->addWidget(AGauche, 2);
        h->addWidget(ADroite, 1);
        return h;
    };
    FlblRemiseArt = Figure(remises, "lblRemiseArt");
    FlblRemisePArt = Figure(remises, "lblRemisePArt");
    FlblRemisePArt->setMinimumWidth(70);
    fr->addRow(QStringLiteral("Remises sur article"), paire(FlblRemiseArt, FlblRemisePArt));
    fr->addRow(QStringLiteral("Montant HT"), FlblHTrArt = Figure(remises, "lblHTrArt"));
    FlblRemiseTht = Figure(remises, "lblRemiseTht");
    FlblRemisePTht = Figure(remises, "lblRemisePTht");
    FlblRemisePTht->setMinimumWidth(70);
    fr->addRow(QStringLiteral("Remise sur Total HT"), paire(FlblRemiseTht, FlblRemisePTht));
    FEdRemise = Editeur(remises, "EdRemise", QStringLiteral("#0,.00##"));
    FEdRemiseP = Editeur(remises, "EdRemiseP", QStringLiteral("#0,.00"));
    FEdRemiseP->setMinimumWidth(70);
    auto *ligneRemise = paire(FEdRemise, FEdRemiseP);
    // Index 2 is just after the two editors, which paire placed at 0 and 1.
    ligneRemise->insertWidget(2, new QLabel(QStringLiteral("%"), remises));
    fr->addRow(QStringLiteral("Remise totale"), ligneRemise);
    FrbRemise = new QRadioButton(QStringLiteral("Remise"), remises);
    FrbRemise->setObjectName(QStringLiteral("rbRemise"));
    FrbRemise->setToolTip(QStringLiteral("appliquer un remise aux prix"));
    FrbRehausse = new QRadioButton(QStringLiteral("Réhausse"), remises);
    FrbRehausse->setObjectName(QStringLiteral("rbRehausse"));
    FrbRehausse->setToolTip(QStringLiteral("Appliquer une hausse des prix"));
    auto *sens = new QHBoxLayout;
    sens->addWidget(FrbRemise);
    sens->addWidget(FrbRehausse);
    fr->addRow(sens);
    FcbTimbre = new QCheckBox(QStringLiteral("Inclure le timbre dans le prix"), remises);
    FcbTimbre->setObjectName(QStringLiteral("cbTimbre"));
    fr->addRow(FcbTimbre);
    colonnes->addWidget(remises);

    auto *apres = new QGroupBox(QStringLiteral("Après la remise"), this);
    auto *fp = new QFormLayout(apres);
    fp->addRow(QStringLiteral("Montant HT"), FedTotalHT = Editeur(apres, "edTotalHT", FormatMontant));
    fp->addRow(QStringLiteral("TVA"), FlblTVA = Figure(apres, "lblTVA"));
    fp->addRow(QStringLiteral("TAXE"), FlblTaxe = Figure(apres, "lblTaxe"));
    fp->addRow(QStringLiteral("Montant TTC"), FedTotalTC = Editeur(apres, "edTotalTC", FormatMontant));
    fp->addRow(QStringLiteral("Timbre"), FlblTimbre = Figure(apres, "lblTimbre"));
    fp->addRow(QStringLiteral("Net à payer"), FedNetApayer = Editeur(apres, "edNetApayer", FormatMontant));
    colonnes->addWidget(apres);

    auto voie = [this](const char *ANom, const char *ATexte) {
        auto *c = new QCheckBox(QString::fromUtf8(ATexte), this);
        c->setObjectName(QLatin1String(ANom));
        // clicked comes from the user only, unlike toggled: the setChecked calls of CocherVoie and
        // of this method do not come back here.
        connect(c, &QCheckBox::clicked, this, [this, c](bool AChecked) {
            if (AChecked)
                CocherVoie(c);
        });
        return c;
    };
    FcbPrix = voie("cbPrix", "Appliquer la remise totale sur les prix des articles");
    FcbQuantite = voie("cbQuantite", "Appliquer la remise totale sur les quantités des articles");
    FcbTotal = voie("cbTotal", "Appliquer la remise totale sur le montant  total  du document");
    FcbRemisesArt = voie("cbRemisesArt", "Appliquer la remise totale sur les remises des articles");
    for (QCheckBox *c : {FcbPrix, FcbQuantite, FcbTotal, FcbRemisesArt})
        racine->addWidget(c);
    FcbPrix->setChecked(true);
    // Setting a percentage as each line's discount is only right when the category's discount
    // is a percentage; under the other modes that way is not offered.
    FcbRemisesArt->setEnabled(RemisesArtPossibles());

    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    FbtActualiser = new QPushButton(QStringLiteral("&Actualiser les prix"), this);
    FbtActualiser->setObjectName(QStringLiteral("btActualiser"));
    FbtActualiser->setToolTip(QStringLiteral("Recalculer les remises ou les prix et modifier le document"));
    FbtClose = new QPushButton(QStringLiteral("&Close"), this);
    FbtClose->setObjectName(QStringLiteral("btClose"));
    boutons->addWidget(FbtActualiser);
    boutons->addWidget(FbtClose);
    racine->addLayout(boutons);

    // An exception must not leave a handler called by Qt's event loop, so it ends in ErrorSink.
    // The dialog stays open in that case, since accept is the last step of btActualiserClick.
    connect(FbtActualiser, &QPushButton::clicked, this, [this] {
        try {
            btActualiserClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FbtClose, &QPushButton::clicked, this, &QDialog::reject);
    FedTotalHT->OnEditValueChanged = [this](TNumberEdit *) { Imposer(TFigureImposee::TotalHT, FedTotalHT); };
    FedTotalTC->OnEditValueChanged = [this](TNumberEdit *) { Imposer(TFigureImposee::TotalTC, FedTotalTC); };
    FedNetApayer->OnEditValueChanged = [this](TNumberEdit *) {
        Imposer(TFigureImposee::NetApayer, FedNetApayer);
    };
    FEdRemise->OnEditValueChanged = [this](TNumberEdit *) { Imposer(TFigureImposee::Remise, FEdRemise); };
    FEdRemiseP->OnEditValueChanged = [this](TNumberEdit *) { Imposer(TFigureImposee::RemiseP, FEdRemiseP); };
    // When one button replaces the other, both emit toggled; acting only on the one that comes on
    // gives a single call. toggled also fires on setChecked, which is why ChoisirSens tests flgRB.
    connect(FrbRemise, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            ChoisirSens(false);
    });
    connect(FrbRehausse, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            ChoisirSens(true);
    });
    connect(FcbTimbre, &QCheckBox::clicked, this, [this] {
        try {
            FCalcul.InclureTimbre();
            AfficherValeurs();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

// Without a category the answer is false, and the line-discount way stays disabled.
bool TFormRecalPrix::RemisesArtPossibles() const {
    const TCategorieFacture *cat = editFact->CatInfo();
    return cat && cat->canCalcultRemiseArt() && cat->CatPayRemRec().TypeRemise == 1;
}

void TFormRecalPrix::Calculer() {
    TKvModuleListFacture *lignes = editFact->modListfact();
    TKvPgDataSet *ds = lignes->listfacture();
    // A line still being typed is posted first, so that its values are in the scan below.
    if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
    TKvPgDataSet *f = editFact->ModFact()->Facture();
    TEnteteRecalPrix entete;
    entete.taxe = f->FieldByName(QStringLiteral("taxe"))->AsFloat();
    entete.remise = f->FieldByName(QStringLiteral("remise"))->AsFloat();
    entete.montantht = f->FieldByName(QStringLiteral("montantht"))->AsFloat();
    // Stays empty when the lines are closed; FCalcul then receives the header figures alone.
    std::vector<TLigneRecalPrix> figures;
    if (ds->Active()) {
        // Each line's discount as its computation gives it: the column holds a percentage, an
        // amount per unit or a line amount depending on the category's discount mode.
        TContexteCalcul ctx = lignes->Contexte();
        // GetTotalRemiseArt is handed each line directly, so the calculator is built over an empty
        // list.
        std::vector<TLigneCalcul> aucune;
        const TCalculDocument calcul(ctx, aucune);
        const TLigneChamps champs(*ds);
        // champs is bound to the dataset once and Lire reads the record the scan stands on. The
        // discount kept for each line is thus an amount, whatever the column holds: 10 as a
        // percentage on 2 units at 50 gives 10, while 10 per unit gives 20.
        lignes->ScanRecords([&] {
            const TLigneCalcul L = champs.Lire();
            figures.push_back({L.quantite, L.prixuht, calcul.GetTotalRemiseArt(L), L.tva});
        });
    }
    FCalcul.Calculer(figures, entete);
    AfficherValeurs();
}

void TFormRecalPrix::AfficherValeurs() {
    // The former value is put back at the end rather than false, so a nested call does not lower
    // the flag for the outer one.
    const bool avant = FAffichage;
    FAffichage = true;
    const TCalculRecalPrix &c = FCalcul;
    Montrer(FlblBrutHT, c.TotalHTBrut);
    Montrer(FlblBrutTVA, c.TVABRut);
    Montrer(FlblBrutTaxe, c.TAXE);
    Montrer(FlblBrutTTC, c.TotalTCBrut);
    Montrer(FlblBrutTimbre, c.TimbreBrut);
    Montrer(FlblBrutNet, c.NetApayerBrut);
    Montrer(FlblRemiseArt, c.remiseArt);
    Montrer(FlblRemisePArt, c.remisePArt, true);
    Montrer(FlblHTrArt, c.TotalHTrArt);
    Montrer(FlblRemiseTht, c.remiseTht);
    Montrer(FlblRemisePTht, c.remisePTht, true);
    Montrer(FlblTVA, c.TVA);
    // The same TAXE is shown before and after: the calculation keeps a single figure for it.
    Montrer(FlblTaxe, c.TAXE);
    Montrer(FlblTimbre, c.timbre);
    // Setting a value fires the editor's change handler; with FAffichage raised, Imposer returns
    // at once. Otherwise showing the total before tax would impose it in turn, over the figure the
    // user has just typed.
    FedTotalHT->SetValue(c.ValTotalHT);
    FedTotalTC->SetValue(c.ValTotalTC);
    FedNetApayer->SetValue(c.ValNetApayer);
    FEdRemise->SetValue(c.valremise);
    FEdRemiseP->SetValue(c.pourcRemise);
    flgRB = true;
    // Positive means a discount, negative a raise, and 0 leaves both buttons off.
    const int sens = c.Sens();
    // Neither button at 0: the group must allow both off for a moment.
    FrbRemise->setAutoExclusive(false);
    FrbRehausse->setAutoExclusive(false);
    FrbRemise->setChecked(sens > 0);
    FrbRehausse->setChecked(sens < 0);
    FrbRemise->setAutoExclusive(true);
    FrbRehausse->setAutoExclusive(true);
    flgRB = false;
    FAffichage = avant;
}

// FCalcul derives every other figure from the imposed one, then all editors are refreshed,
// including AEditeur. If the figure is refused by an exception, the refresh is skipped and the
// typed value remains, selected, ready to be corrected.
void TFormRecalPrix::Imposer(TFigureImposee AFigure, TNumberEdit *AEditeur) {
    if (FAffichage)
        return;
    try {
        FCalcul.Imposer(AFigure, AEditeur->Value());
        AfficherValeurs();
    } catch (const std::exception &e) {
        AEditeur->setFocus();
        AEditeur->selectAll();
        ErrorSink::Traiter(&e);
    }
}

void TFormRecalPrix::ChoisirSens(bool AHausse) {
    if (flgRB || FAffichage)
        return;
    try {
        FCalcul.ChoisirSens(AHausse);
        AfficherValeurs();
    } catch (const std::exception &e) {
        // The direction was chosen on a radio button, so the percentage is the field offered for
        // correction.
        FEdRemiseP->setFocus();
        FEdRemiseP->selectAll();
        ErrorSink::Traiter(&e);
    }
}

// Keeps the four boxes exclusive by hand: they are check boxes outside any button group.
void TFormRecalPrix::CocherVoie(QCheckBox *AVoie) {
    for (QCheckBox *c : {FcbPrix, FcbQuantite, FcbTotal, FcbRemisesArt})
        if (c != AVoie)
            c->setChecked(false);
}

void TFormRecalPrix::btActualiserClick() {
    // With no discount nothing is written: OK closes the dialog, any other answer returns to it.
    if (FCalcul.valremise == 0) {
        if (Prompts::Ask(TPromptKind::Warning,
                         QStringLiteral("Désolé la remise étant nulle, il n'y a rien à calculer !"),
                         pbOK | pbCancel) == TPromptResult::OK)
            reject();
        return;
    }
    // Yes goes on, No closes the dialog with the document untouched, and cancelling returns to the
    // figures.
    switch (Prompts::Confirm(QStringLiteral("Voulez vous confirmer le recalcul ?"), pbYesNoCancel)) {
    case TPromptResult::Yes:
        break;
    case TPromptResult::No:
        reject();
        return;
    default:
        return;
    }
    // A disabled box can still be checked by code through cbRemisesArt(), so both states are
    // tested.
    if (FcbRemisesArt->isChecked() && FcbRemisesArt->isEnabled())
        RecalculArt();
    else if (FcbTotal->isChecked())
        RecalculTht();
    else if (FcbPrix->isChecked())
        RecalculPrix();
    else
        RecalculQuantite();
    // Reached only when the chosen way has run to its end; an exception leaves the dialog open
    // instead.
    editFact->SetModifiedByUser(true);
    editFact->ActualiseMontantsLater();
    accept();
}

namespace {

// Edit is called only when the header is not already being edited or inserted. The record is left
// unposted, with the change pending.
void EcrireRemiseEntete(TFrBaseDocArt *AEdit, double ARemise) {
    TKvPgDataSet *f = AEdit->ModFact()->Facture();
    if (f->State() != dsEdit && f->State() != dsInsert)
        f->Edit();
    f->FieldByName(QStringLiteral("remise"))->SetAsFloat(ARemise);
}

} // namespace

// Each line receives the same percentage in place of its own discount, and the header's is
// cleared. With pourcRemise at 10, a line that had 5 and one that had none both end at 10.
void TFormRecalPrix::RecalculArt() {
    TKvModuleListFacture *lignes = editFact->modListfact();
    TKvPgDataSet *ds = lignes->listfacture();
    lignes->ScanRecords(true, [&] {
        ds->FieldByName(QStringLiteral("remise"))->SetAsFloat(FCalcul.pourcRemise);
        // Called after the write, so that the line is worked out with its new discount.
        lignes->calculHorizontal();
    });
    EcrireRemiseEntete(editFact, 0);
}

// Moves the discount into the unit prices. Both discounts are then cleared, because the new prices
// already include it.
void TFormRecalPrix::RecalculPrix() {
    TKvModuleListFacture *lignes = editFact->modListfact();
    TKvPgDataSet *ds = lignes->listfacture();
    const TCategorieFacture *cat = editFact->CatInfo();
    // Without a category the price is kept as computed, unrounded.
    const auto arrondi = [cat](double APrix) { return cat ? cat->GetPrixArrondi(APrix) : APrix; };
    lignes->ScanRecords(true, [&] {
        TField *prix = ds->FieldByName(QStringLiteral("prixuht"));
        // The old price is read as an argument before SetAsFloat replaces it.
        prix->SetAsFloat(FCalcul.PrixRecalcule(ds->FieldByName(QStringLiteral("quantite"))->AsFloat(),
                                               prix->AsFloat(), arrondi));
        ds->FieldByName(QStringLiteral("remise"))->SetAsFloat(0);
        lignes->calculHorizontal();
    });
    EcrireRemiseEntete(editFact, 0);
}

// Keeps the prices and moves the discount into the quantities, again clearing both discounts.
void TFormRecalPrix::RecalculQuantite() {
    TKvModuleListFacture *lignes = editFact->modListfact();
    TKvPgDataSet *ds = lignes->listfacture();
    lignes->ScanRecords(true, [&] {
        const double prix = ds->FieldByName(QStringLiteral("prixuht"))->AsFloat();
        const double quantite = ds->FieldByName(QStringLiteral("quantite"))->AsFloat();
        // Cleared before SetQuantite, which must not find the old discount on the line.
        ds->FieldByName(QStringLiteral("remise"))->SetAsFloat(0);
        // A line priced at 0 has no amount that a quantity could change: it keeps its quantity and
        // is only recalculated.
        if (prix != 0)
            lignes->SetQuantite(FCalcul.QuantiteRecalculee(quantite, prix), true, true);
        else
            lignes->calculHorizontal();
    });
    EcrireRemiseEntete(editFact, 0);
}

// The reverse of RecalculArt: the lines lose their discounts and the header carries the whole of
// it. It receives valremise, the amount, and not the percentage: for 80 off 1000, the header gets
// 80 and not 8.
void TFormRecalPrix::RecalculTht() {
    TKvModuleListFacture *lignes = editFact->modListfact();
    TKvPgDataSet *ds = lignes->listfacture();
    lignes->ScanRecords(true, [&] {
        ds->FieldByName(QStringLiteral("remise"))->SetAsFloat(0);
        lignes->calculHorizontal();
    });
    EcrireRemiseEntete(editFact, FCalcul.valremise);
}
