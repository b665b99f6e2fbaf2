// The configuration of the dashboard window: its buttons and rights, entering and leaving it, the
// element menu and its commands on the working copy of the definition, the properties and the
// sharing, and the save and cancel of the whole definition.

#include "dashboards/windows/FrTableauBord.h"

#include "dashboards/editors/KvTdbElement.h"
#include "dashboards/render/TdbIndicateur.h"
#include "dashboards/render/TdbRendu.h"
#include "dashboards/windows/FoTableauBord.h"
#include "dashboards/windows/ListeTableauxBord.h"
#include "dashboards/windows/TdbDisposition.h"
#include "dashboards/windows/TdbGroupes.h"
#include "dashboards/windows/TdbHorloge.h"
#include "dashboards/windows/TdbProprietes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "platform/ErrorSink.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QCursor>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

// Both rights below need this one together with their own, so a group without it can neither
// modify nor duplicate a dashboard.
const QString DroitConfigurerTdbConfig = QStringLiteral("gestion.tableaux-de-bord-configurer");

} // namespace

// ---- controls and rights

void TFrKvTableauBord::ConstruireConfiguration() {
    FGrpEdition->SetDirection(ldHorizontal);
    FGrpEdition->SetWrap(true);
    // One row per button: the member that keeps it, its object name, its texts and the method run
    // on a click. A new configuration button needs a row here, plus a member and a handler in the
    // class.
    const struct {
        QPushButton *TFrKvTableauBord::*Bouton;
        const char *Nom;
        const char *Caption;
        const char *Hint;
        void (TFrKvTableauBord::*Clic)();
    } boutons[] = {
        {&TFrKvTableauBord::FBtAjouter, "BtAjouter", "Ajouter un élément...",
         "Ajoute un élément sur une nouvelle ligne en fin de tableau (assistant)",
         &TFrKvTableauBord::BtAjouterClick},
        {&TFrKvTableauBord::FBtProprietes, "BtProprietes", "Propriétés...",
         "Code, titre, description, domaine et filtres par défaut du tableau",
         &TFrKvTableauBord::BtProprietesClick},
        {&TFrKvTableauBord::FBtGroupes, "BtGroupes", "Groupes autorisés...",
         "Groupes d'utilisateurs qui voient le tableau (enregistré aussitôt)",
         &TFrKvTableauBord::BtGroupesClick},
        {&TFrKvTableauBord::FBtEnregistrer, "BtEnregistrer", "Enregistrer",
         "Enregistre le tableau et quitte la configuration", &TFrKvTableauBord::BtEnregistrerClick},
        {&TFrKvTableauBord::FBtAnnuler, "BtAnnuler", "Annuler les modifications",
         "Abandonne les modifications depuis le dernier enregistrement", &TFrKvTableauBord::BtAnnulerClick},
    };
    for (const auto &b : boutons) {
        auto *bouton = new QPushButton(QString::fromUtf8(b.Caption));
        bouton->setObjectName(QLatin1String(b.Nom));
        bouton->setToolTip(QString::fromUtf8(b.Hint));
        // The member is filled through its pointer before the test on FBtGroupes below. On earlier
        // turns FBtGroupes is still null, so the test holds only for the groups button, whose
        // layout item is kept apart.
        this->*b.Bouton = bouton;
        // The item takes the button's name with its first two letters dropped: BtAjouter gives
        // ItmAjouter.
        TLayoutItem *item = FGrpEdition->AddItem(QStringLiteral("Itm") + QLatin1String(b.Nom).mid(2), bouton);
        item->SetShowCaption(false);
        if (bouton == FBtGroupes)
            FItmGroupes = item;
        // Copied by value because the table is local to this method, while the connection lives as
        // long as the button.
        const auto clic = b.Clic;
        connect(bouton, &QPushButton::clicked, this,
                [this, clic] { TraiterAction([&] { (this->*clic)(); }); });
    }
    FLblAideEdition = FGrpEdition->AddItem(
        QStringLiteral("LblAideEdition"), nullptr,
        QStringLiteral(
            "Clic droit sur un élément : modifier, largeur, hauteur, déplacer, dupliquer, "
            "supprimer ; double-clic : modifier. Fermer la fenêtre enregistre les modifications."));
    FLblAideEdition->SetWordWrap(true);
    // the help takes what the buttons leave of the line, and the next line when that is too little
    FLblAideEdition->SetAlignHorz(ahClient);
    FLblAideEdition->CaptionLabel()->setMinimumWidth(420);
    // The configure and duplicate buttons are not made here, only connected: both must exist
    // before this method runs.
    connect(FBtConfigurer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BtConfigurerClick(); }); });
    connect(FBtDupliquer, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { BtDupliquerClick(); }); });
}

bool TFrKvTableauBord::DroitModifier() {
    const TVelmorRegistreActions &r = RegistreActions();
    return r.Autorisee(DroitConfigurerTdbConfig) &&
           r.Autorisee(QStringLiteral("gestion.tableaux-de-bord-modifier"));
}

bool TFrKvTableauBord::DroitDupliquer() {
    const TVelmorRegistreActions &r = RegistreActions();
    return r.Autorisee(DroitConfigurerTdbConfig) &&
           r.Autorisee(QStringLiteral("gestion.tableaux-de-bord-dupliquer"));
}

// ---- entering and leaving

void TFrKvTableauBord::EntrerEdition() {
    // Already in configuration, or with an unreadable definition, the call does nothing and shows
    // no message.
    if (FEdition || FIllisible)
        return;
    // Tested before the right, so that a user who lacks the right is still told that a model has
    // to be duplicated rather than modified.
    if (FTableau.Modele) {
        Prompts::ShowInformation(QStringLiteral("« ") + FTableau.Titre +
                                 QStringLiteral(" » est un modèle livré avec VELMOR7 : il ne se modifie pas. "
                                                "Dupliquez-le pour l'adapter."));
        return;
    }
    if (!DroitModifier()) {
        Prompts::ShowWarning(
            QStringLiteral("Votre groupe d'utilisateurs n'a pas le droit de modifier les tableaux de bord."));
        return;
    }
    // The flags are set before the title, buttons and rows are refreshed, so that these are
    // redrawn with the window already in configuration and nothing to save.
    FEdition = true;
    FModifie = false;
    AfficherTitre();
    AfficherBoutons();
    Redessiner();
}

void TFrKvTableauBord::QuitterEdition() {
    // Clears the state without saving or restoring anything: the caller has already saved the
    // definition or put the former one back. The flags drop before the redraw, so the rows are
    // rebuilt outside configuration.
    FEdition = false;
    FModifie = false;
    SetModifiedByUser(false);
    AfficherTitre();
    AfficherBoutons();
    Redessiner();
    // a timed refresh that came due meanwhile runs now, once
    if (FEnAttente)
        Recalculer(true);
}

void TFrKvTableauBord::Abandonner() {
    // Only drops the flags, with no redraw and no return to the saved definition, since the window
    // is about to close. SauverFiche then finds nothing to save and lets the closing go on.
    FModifie = false;
    FEdition = false;
}

void TFrKvTableauBord::Redessiner() {
    // The rows come first, as the recalculation fills the elements they hold. Passing false keeps
    // the figures already read, so a change of layout does not read them all again.
    ConstruireLignes();
    Recalculer(false);
}

void TFrKvTableauBord::MarquerModifie() {
    FModifie = true;
    Redessiner();
}

void TFrKvTableauBord::SelectionnerFiltresDefinition() {
    // Selecting an index makes the combo boxes emit their change signals; the flag marks these as
    // loading, not as a choice of the user's. The rollback puts the former value back on every
    // exit.
    const QScopedValueRollback<bool> chargement(FChargement, true);
    // The stored value is used directly as the index, so the order of the entries in the combo box
    // must match the values of the definition.
    FCbPeriode->setCurrentIndex(FConfig.Periode);
    FCbComparaison->setCurrentIndex(FConfig.Comparaison);
    AfficherDates();
}

// ---- saving and abandoning

bool TFrKvTableauBord::Enregistrer() {
    // Nothing changed counts as a success, so the save button then simply leaves the configuration
    // without writing.
    if (!FModifie)
        return true;
    try {
        // The code and title live both in the dashboard's record and in its configuration; they
        // are aligned here so that the two are written with the same values.
        FConfig.Code = FTableau.Code;
        FConfig.Titre = FTableau.Titre;
        // Declared outside the block so that the stamp outlives the transaction while FTableau
        // takes it only after the commit. If the save or the reading throws, FTableau keeps its
        // former stamp.
        QString stamp;
        {
            // The new stamp is read under the save's own lock: the next save from this window
            // names exactly the version it wrote, and a save made elsewhere meanwhile is refused.
            TKvPgTransaction tr(*GetFactDatabase());
            EnregistrerTableau(FTableau, FConfig, false);
            stamp = LireTableau(FTableau.Id).DateModif;
            tr.Commit();
        }
        FTableau.DateModif = stamp;
        // The configuration is written to text and read back, so the window goes on with what a
        // later opening would read. The text also serves BtAnnulerClick when the dossier cannot be
        // read.
        FTableau.ConfigJson = EcrireConfig(FConfig);
        FConfig = LireConfig(FTableau.ConfigJson);
        FModifie = false;
        SetModifiedByUser(false);
        ConfigurerMinuterie();
        RafraichirListesTableauxBord();
        return true;
    } catch (const Exception &e) {
        QString court, detail;
        SeparerMessageErreur(MessageException(e), court, detail);
        // When no short message can be drawn from the error, the whole message is shown rather
        // than an empty one.
        if (court.isEmpty())
            court = MessageException(e);
        Prompts::ShowWarning(QStringLiteral("Le tableau de bord n'est pas enregistré :\r\n") + court +
                             QStringLiteral("\r\n\r\nCorrigez puis enregistrez, ou abandonnez par « Annuler "
                                            "les modifications »."));
        return false;
    }
}

bool TFrKvTableauBord::SauverFiche() {
    // Outside configuration, or without changes, there is nothing to write and the closing may
    // proceed.
    if (!FEdition || !FModifie)
        return true;
    if (Enregistrer())
        return true;
    // The user has already been warned by Enregistrer; the flag reports the failure to the code
    // that handles the closing, along with the false result.
    InfoParams()->flgError = true;
    return false;
}

void TFrKvTableauBord::BtEnregistrerClick() {
    // A refused save stays in configuration with the changes intact, so they can be corrected and
    // saved again.
    if (Enregistrer())
        QuitterEdition();
}

void TFrKvTableauBord::BtAnnulerClick() {
    // The question is asked only when there are changes to lose; otherwise the button leaves at
    // once.
    if (FModifie && Prompts::Confirm(QStringLiteral("Abandonner les modifications du tableau de bord « ") +
                                         FTableau.Titre + QStringLiteral(" » ?"),
                                     pbYesNo) != TPromptResult::Yes)
        return;
    // The saved version; when it cannot be read, the last one read or saved here.
    try {
        // Both readings go to local copies first. If either throws, neither member has been
        // touched and the handler can still rebuild the configuration from the text in FTableau.
        TTdbTableau t = LireTableau(FTableau.Id);
        TTdbConfig c = LireConfig(t.ConfigJson);
        FTableau = t;
        FConfig = c;
    } catch (const Exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Relecture du tableau de bord ") + FTableau.Titre);
        FConfig = LireConfig(FTableau.ConfigJson);
    }
    // The timer and the filters follow the restored definition before QuitterEdition, whose redraw
    // computes with the filters then selected.
    ConfigurerMinuterie();
    SelectionnerFiltresDefinition();
    QuitterEdition();
}

// ---- buttons of the configuration

void TFrKvTableauBord::BtConfigurerClick() {
    EntrerEdition();
}

void TFrKvTableauBord::BtDupliquerClick() {
    // Only the id is handed over, so changes still pending in this window are not passed to the
    // duplication.
    DupliquerTableauBord(FTableau.Id);
}

void TFrKvTableauBord::BtAjouterClick() {
    // Row -1 designates no existing element: the new one goes on a new last row.
    AjouterElement(-1, 0);
}

void TFrKvTableauBord::BtProprietesClick() {
    // The dialog works on copies, so cancelling it leaves the definition as it was. On
    // confirmation only the fields listed below are taken back, and the rows of elements are not
    // among them: a property added to the dialog must be added here too.
    TTdbTableau t = FTableau;
    TTdbConfig c = FConfig;
    if (!ProprietesTableauBord(t, c))
        return;
    // Compared before FConfig is overwritten; afterwards the two would always be equal and the
    // filters would never follow.
    const bool filtres = c.Periode != FConfig.Periode || c.Comparaison != FConfig.Comparaison;
    FTableau.Titre = t.Titre;
    FTableau.Code = t.Code;
    FTableau.Domaine = t.Domaine;
    FTableau.Description = t.Description;
    FConfig.Periode = c.Periode;
    FConfig.Comparaison = c.Comparaison;
    FConfig.Minutes = c.Minutes;
    FConfig.SurModification = c.SurModification;
    // Set directly rather than through MarquerModifie, because a new title or refresh setting
    // needs no redraw of the elements. Only a change of period or comparison leads to one, further
    // down.
    FModifie = true;
    ConfigurerMinuterie();
    AfficherTitre();
    // the new defaults are also the filters in force
    if (filtres) {
        SelectionnerFiltresDefinition();
        Redessiner();
    }
}

void TFrKvTableauBord::BtGroupesClick() {
    // the sharing is saved by its dialog at once, whatever becomes of the configuration
    if (ChoisirGroupesTableauBord(FTableau.Id, FTableau.Titre))
        RafraichirListesTableauxBord();
}

// ---- elements

bool TFrKvTableauBord::EditerElement(TTdbElement &AElement, bool ANouveau) {
    return ModifierElementTableauBord(AElement, ParametresCourants(), FConfig.Comparaison, ANouveau);
}

void TFrKvTableauBord::AjouterElement(int ALigne, int ARang) {
    TTdbElement e;
    // Cancelling the editor discards the new element before it reaches the definition.
    if (!EditerElement(e, true))
        return;
    InsererElementTdb(FConfig, ALigne, ARang, e);
    MarquerModifie();
}

void TFrKvTableauBord::DeplacerElement(int ALigne, int ARang, int ALigneCible, int ARangCible,
                                       bool ANouvelleLigne) {
    // A move that changes nothing returns false and does not mark the dashboard as modified.
    if (DeplacerElementTdb(FConfig, ALigne, ARang, ALigneCible, ARangCible, ANouvelleLigne))
        MarquerModifie();
}

void TFrKvTableauBord::MenuConfiguration(TTdbElementAffiche *E) {
    // Kept for ConfigurationClick, which receives only a tag and finds the element to act on here.
    FCible = E;
    const TTdbEtatMenuConfig etat = EtatMenuConfigTdb(FConfig, E->Ligne, E->Rang);
    // the sub-menus of the last menu go with it
    for (QMenu *sous : FMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        sous->deleteLater();
    // Clearing removes the entries but not the sub-menu objects, which are children of the menu;
    // without the loop above they would pile up at each opening.
    FMenu->clear();
    const auto ajouter = [this](QMenu *AMenu, const QString &ATexte, int ATag) {
        QAction *a = AMenu->addAction(ATexte);
        // The tag holds the command in its hundreds and the sub-index in the rest. With a command
        // worth 4 and the third choice, index 2, it is 402: dividing by 100 gives back 4 and the
        // remainder 2. A sub-index must therefore stay below 100.
        a->setData(ATag);
        connect(a, &QAction::triggered, this,
                [this, ATag] { TraiterAction([&] { ConfigurationClick(ATag); }); });
        return a;
    };
    // A disabled entry serves as the menu's heading and names the element concerned.
    FMenu->addAction(QStringLiteral("Élément « ") + TitreElement(E->Config) + QStringLiteral(" »"))
        ->setEnabled(false);
    FMenu->setDefaultAction(ajouter(FMenu, QStringLiteral("Modifier l'élément..."), tccModifier * 100));
    ajouter(FMenu, QStringLiteral("Ajouter un élément après celui-ci..."), tccAjouterApres * 100);
    FMenu->addSeparator();
    QMenu *largeur = FMenu->addMenu(QStringLiteral("Largeur"));
    for (int i = 0; i < TdbLargeurLibelles().size(); ++i) {
        QAction *a = ajouter(largeur, TdbLargeurLibelles().at(i), tccLargeur * 100 + i);
        a->setCheckable(true);
        // The index in the list of labels is also the sub-index of the command, so the order of
        // the labels decides what each entry applies.
        a->setChecked(i == etat.LargeurCochee);
    }
    QMenu *hauteur = FMenu->addMenu(QStringLiteral("Hauteur"));
    for (int i = 0; i < TdbHauteurLibelles().size(); ++i) {
        QAction *a = ajouter(hauteur, TdbHauteurLibelles().at(i), tccHauteur * 100 + i);
        a->setCheckable(true);
        a->setChecked(i == etat.HauteurCochee);
    }
    // Disabling the sub-menu's own entry closes off all the heights at once.
    hauteur->menuAction()->setEnabled(etat.Hauteur);
    FMenu->addSeparator();
    ajouter(FMenu, QStringLiteral("Déplacer à gauche"), tccGauche * 100)->setEnabled(etat.Gauche);
    ajouter(FMenu, QStringLiteral("Déplacer à droite"), tccDroite * 100)->setEnabled(etat.Droite);
    ajouter(FMenu, QStringLiteral("Monter sur la ligne précédente"), tccMonter * 100)
        ->setEnabled(etat.Monter);
    ajouter(FMenu, QStringLiteral("Descendre sur la ligne suivante"), tccDescendre * 100)
        ->setEnabled(etat.Descendre);
    ajouter(FMenu, QStringLiteral("Seul sur une nouvelle ligne"), tccSeul * 100)->setEnabled(etat.Seul);
    FMenu->addSeparator();
    ajouter(FMenu, QStringLiteral("Dupliquer l'élément"), tccDupliquer * 100);
    ajouter(FMenu, QStringLiteral("Supprimer l'élément"), tccSupprimer * 100);
    // The menu opens without blocking: this method returns at once and the choice comes later
    // through ConfigurationClick, by which time the window may have changed.
    FMenu->popup(QCursor::pos());
}

void TFrKvTableauBord::ConfigurationClick(int ATag) {
    if (!FCible || !FEdition || !FRendu)
        return;
    // the rows may have been rebuilt since the menu opened
    bool existe = false;
    for (const auto &e : FRendu->Elements())
        existe = existe || e.get() == FCible;
    const int L = FCible->Ligne;
    const int R = FCible->Rang;
    if (!existe || !PlaceTdbValide(FConfig, L, R))
        return;
    // Undoes the coding of MenuConfiguration: hundreds for the command, remainder for the width or
    // height chosen.
    const int commande = ATag / 100;
    const int sous = ATag % 100;
    switch (commande) {
    case tccModifier: {
        // The editor receives a copy, so cancelling changes nothing. The place is tested again
        // once it closes, because the definition may have changed meanwhile and the copy must not
        // be written to a row or rank that is gone.
        TTdbElement copie = FConfig.Lignes.at(L).Elements.at(R);
        if (!EditerElement(copie, false) || !PlaceTdbValide(FConfig, L, R))
            return;
        FConfig.Lignes[L].Elements[R] = copie;
        MarquerModifie();
        return;
    }
    case tccSupprimer:
        if (Prompts::Confirm(QStringLiteral("Supprimer l'élément « ") +
                                 TitreElement(FConfig.Lignes.at(L).Elements.at(R)) +
                                 QStringLiteral(" » du tableau ?"),
                             pbYesNo) != TPromptResult::Yes)
            return;
        AppliquerCommandeTdb(FConfig, L, R, commande, sous);
        MarquerModifie();
        return;
    case tccAjouterApres:
        // AjouterElement marks the change itself, and only when its editor is confirmed.
        AjouterElement(L, R);
        return;
    default:
        // also when the width or height chosen is the current one
        if (AppliquerCommandeTdb(FConfig, L, R, commande, sous))
            MarquerModifie();
        return;
    }
}
