// The editor of a user group's home model: the group choice and options, the tree of what can be
// placed (proposed widgets, then the catalogue's actions by category), adding by drag and drop or
// double click, the tile and section menus, reading the arrangement of the tile control back into
// the model, and saving it (Valider, closing, changing group).

#include "shell/accueil/FrKvAccueil.h"

#include "framework/FoBase.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"
#include "platform/tiles/TileControl.h"
#include "shell/ActionsRegistry.h"

#include <QtGui/QActionGroup>
#include <QtGui/QCursor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

namespace {

// The French texts are written as UTF-8 literals; decoding them explicitly keeps the accents and
// guillemets intact.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

constexpr int RoleGenre = Qt::UserRole;     // 1: a proposed widget, 2: an action, 0: a title
// Stored as a quintptr and used by ObjetDuNoeud as a key to search with; the number is not turned
// back into a pointer.
constexpr int RoleObjet = Qt::UserRole + 1; // the object's address

bool EstActions(const TAccueilSection &ASection) {
    return ASection.TypeSection == QLatin1String("actions");
}

// Raises the first letter and leaves the rest alone, so "bleu" gives "Bleu". An empty name comes
// back empty.
QString Capitale(const QString &ANom) {
    return ANom.isEmpty() ? ANom : ANom.left(1).toUpper() + ANom.mid(1);
}

// An action without a title is shown under its Libelle, in the tree and in the messages about it.
QString TitreAction(const TVelmorDefinitionAction &ADef) {
    return ADef.Titre().isEmpty() ? ADef.Libelle() : ADef.Titre();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Loading and saving

void TFrKvAccueil::RemplirGroupes() {
    // Clearing and filling the combo moves its current index. While this flag is up,
    // CbGroupePropertiesChange returns at once, so a refill is not taken for the user choosing
    // another group.
    FChargementGroupe = true;
    FCbGroupe->clear();
    // Stays -1 when FGroupe is not in the list, which leaves the combo without a selection.
    int index = -1;
    for (int i = 0; i < FGroupes.size(); ++i) {
        FCbGroupe->addItem(FGroupes.at(i).Nom);
        if (FGroupes.at(i).Id == FGroupe)
            index = i;
    }
    FCbGroupe->setCurrentIndex(index);
    FChargementGroupe = false;
}

// Loads the model of FGroupe, shows it and takes the reference state that ModeleModifie compares
// with. Whatever was being edited is replaced, so callers save first or ask before giving it up.
void TFrKvAccueil::ChargerModeleGroupe() {
    AvecDataChg([this] {
        ChargerConfig();
        if (TFoBase *hote = HostWindow())
            hote->setWindowTitle(U("Accueil du groupe ") + FNomGroupe);
        Construire();
        // Reading back normalises the model: titles and message are trimmed, unnamed sections get
        // a title, sections are reordered. The snapshot in FSauve is taken after that, because
        // ModeleModifie also reads before comparing; taken earlier, an untouched model could count
        // as modified.
        LireEdition();
        FSauve = FConfig.VersJson();
    });
}

// Has a side effect: FConfig is first brought up to date with the screen by LireEdition. The
// comparison is then made on the JSON text, so whatever VersJson writes counts as a change.
bool TFrKvAccueil::ModeleModifie() {
    LireEdition();
    return FConfig.VersJson() != FSauve;
}

// Returns true when the model is stored or there was nothing to store, and false after a failure
// the user has already been told about. Callers then stay on the current group and keep the window
// open.
bool TFrKvAccueil::EnregistrerModele() {
    if (!FModeleGroupe)
        return true;
    try {
        if (ModeleModifie()) {
            EnregistrerAccueilGroupe(FGroupe, FConfig);
            // Reached when the save did not throw. After a failure FSauve keeps the former state,
            // so the model still counts as modified and the next attempt writes it again.
            FSauve = FConfig.VersJson();
        }
        return true;
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, U("Enregistrement de l'accueil du groupe ") + FNomGroupe);
        Prompts::ShowError(U("L'accueil du groupe « ") + FNomGroupe + U(" » n'a pas pu être enregistré :\n") +
                           MessageException(e));
        return false;
    }
}

bool TFrKvAccueil::SauverFiche() {
    if (!FModeleGroupe)
        return TFrBaseFiche::SauverFiche();
    if (!EnregistrerModele()) {
        // The message has already been shown by EnregistrerModele; the flag and the false result
        // report the failure to the caller.
        InfoParams()->flgError = true;
        return false;
    }
    return true;
}

void TFrKvAccueil::BoutonCancel(TCloseAction &Action) {
    if (FModeleGroupe) {
        if (!EnregistrerModele()) {
            // Cancels the closing, so the arrangement that could not be stored stays on screen.
            Action = caNone;
            return;
        }
        // The model has just been written, so the modified mark is taken off before the base class
        // handles the closing.
        SetModifiedByUser(false);
    }
    TFrBaseFiche::BoutonCancel(Action);
}

void TFrKvAccueil::CbGroupePropertiesChange() {
    if (FChargementGroupe || !FModeleGroupe)
        return;
    // The index is -1 when nothing is selected, and choosing the current group again must neither
    // save nor reload.
    const int i = FCbGroupe->currentIndex();
    if (i < 0 || i >= FGroupes.size() || FGroupes.at(i).Id == FGroupe)
        return;
    // The group being left is saved while FGroupe still names it. Changing FGroupe first would
    // write this arrangement into the newly chosen group.
    if (EnregistrerModele()) {
        FGroupe = FGroupes.at(i).Id;
        ChargerModeleGroupe();
    } else {
        // The save failed: refilling the combo puts its selection back on FGroupe, which has not
        // changed.
        RemplirGroupes();
    }
}

void TFrKvAccueil::BtAnnulerClick() {
    // Without changes there is nothing to give up, so the question is not asked.
    if (!FModeleGroupe || !ModeleModifie())
        return;
    if (Prompts::Confirm(U("Abandonner les modifications de l'accueil du groupe « ") + FNomGroupe + U(" » ?"),
                         pbYesNo) == TPromptResult::Yes)
        ChargerModeleGroupe();
}

void TFrKvAccueil::BtModeleClick() {
    if (!FModeleGroupe)
        return;
    if (Prompts::Confirm(
            U("Remplacer l'accueil du groupe « ") + FNomGroupe +
                U(" » par l'accueil par défaut ?\nLe message du groupe est effacé. Le modèle sera "
                  "enregistré en changeant de groupe, en fermant la fenêtre ou par Valider."),
            pbYesNo) != TPromptResult::Yes)
        return;
    // Replaces the model in memory. FSauve is left as it was, so ModeleModifie compares the
    // default model with the stored one and the next save writes it if they differ.
    FConfig = TAccueilConfig::ParDefaut();
    Construire();
}

// ---------------------------------------------------------------------------------------------
// Reading the arrangement back

void TFrKvAccueil::LireEdition() {
    // Rebuilds FConfig.Sections from the tile control: the non-empty groups in screen order, then
    // the former sections that no group stands for. Both index maps are refilled to match, and
    // their positions hold until the sections change again. That is why the methods that alter the
    // sections call this first and finish with Construire.
    FIndexTuiles.clear();
    FIndexGroupes.clear();
    // A copy, because the tags of the groups refer to positions in the list as it was before this
    // reading.
    const QList<TAccueilSection> anciennes = FConfig.Sections;
    QList<bool> prises(anciennes.size(), false);
    QList<TAccueilSection> nouvelles;
    for (int g = 0; g < FTuilesCtl->GroupCount(); ++g) {
        TTileGroup *groupe = FTuilesCtl->Group(g);
        // An empty group does not claim its section. The last loop then drops that section, unless
        // it still holds tiles this view cannot show.
        if (groupe->Count() == 0)
            continue;
        // The tag is the section's position plus one, so 3 means position 2 and 0 means no
        // section.
        int k = int(groupe->Tag()) - 1;
        TAccueilSection section;
        // A section is taken once. A group whose tag is out of range, or whose section is already
        // taken, becomes a new "actions" section.
        if (k >= 0 && k < anciennes.size() && !prises.at(k)) {
            section = anciennes.at(k);
            prises[k] = true;
        } else {
            k = -1;
            section.Nouvelle(QString(), QStringLiteral("actions"));
        }
        section.Titre = groupe->Caption().trimmed();
        if (section.Titre.isEmpty())
            section.Titre = U("Nouvelle section");
        // The copied section still carries its former tiles; they are refilled in the order shown
        // on screen.
        section.Tuiles.clear();
        for (int i = 0; i < groupe->Count(); ++i) {
            TTileItem *item = groupe->Item(i);
            // An item's tag is its position in FTuiles. An item with another tag is skipped and
            // gets no entry in FIndexTuiles.
            if (item->Tag() < 0 || item->Tag() >= FTuiles.size())
                continue;
            // Noted before the append, when both sizes equal the positions about to be filled: the
            // fifth tile of the second section gives {1, 4}. Tiles that cannot be shown are added
            // after the loop, so they do not shift these positions.
            FIndexTuiles.insert(item, {int(nouvelles.size()), int(section.Tuiles.size())});
            section.Tuiles.append(FTuiles.at(int(item->Tag())));
        }
        // tiles this view cannot show stay in the model
        if (k >= 0)
            for (const TAccueilTuile &t : anciennes.at(k).Tuiles)
                if (!ActionDisponible(t.Id))
                    section.Tuiles.append(t);
        // The groups are read before the other sections are added, so with n groups kept these
        // positions run from 0 to n - 1. AjouterTuile and the commands that move a section use
        // FIndexGroupes.size() as the end of the displayed sections.
        FIndexGroupes.insert(groupe, int(nouvelles.size()));
        // the group now shows the section at its new place: a later reading must find it there,
        // not at the place it had before this one
        groupe->SetTag(nouvelles.size() + 1);
        nouvelles.append(section);
    }
    // Sections without a group follow in their former order. Widgets are kept whole, while an
    // "actions" section keeps just the tiles this view cannot show and disappears if there are
    // none.
    for (int k = 0; k < anciennes.size(); ++k) {
        if (prises.at(k))
            continue;
        TAccueilSection section = anciennes.at(k);
        if (EstActions(section)) {
            section.Tuiles.removeIf([this](const TAccueilTuile &t) { return ActionDisponible(t.Id); });
            if (section.Tuiles.isEmpty())
                continue;
        }
        nouvelles.append(section);
    }
    FConfig.Sections = nouvelles;
    FConfig.OuvrirAuDemarrage = FChkDemarrage->isChecked();
    FConfig.InterfaceComplete = FChkInterface->isChecked();
    // The message box is read for a group's model alone; otherwise FConfig.Message stays
    // untouched.
    if (FModeleGroupe)
        FConfig.Message = FMemMessage->toPlainText().trimmed();
}

// ---------------------------------------------------------------------------------------------
// The tree of what can be placed

void TFrKvAccueil::RemplirArbre() {
    // These pointers are borrowed from the registry, which keeps the definitions; the list serves
    // for sorting and filling the tree.
    QList<const TVelmorDefinitionAction *> actions;
    for (const auto &def : RegistreActions().Definitions())
        if (ActionDisponible(def->Id()))
            actions << def.get();
    // Sorted by category, then by title, ignoring case. The filling below needs equal categories
    // side by side. An empty category sorts first, so "Divers" comes right after the widgets.
    std::stable_sort(actions.begin(), actions.end(), [](const auto *a, const auto *b) {
        const int c = a->Categorie().compare(b->Categorie(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a->Titre().compare(b->Titre(), Qt::CaseInsensitive) < 0;
    });

    // FPropositions owns the proposed sections whose addresses the nodes carry, so it is renewed
    // together with the tree.
    FPropositions.clear();
    auto proposer = [this](const TAccueilSection &ASection) {
        auto p = std::make_shared<TAccueilWidgetPropose>();
        p->Section = ASection;
        FPropositions << p;
    };
    proposer(SectionWidget(U("Récents"), QStringLiteral("recents"), QString()));
    proposer(SectionWidget(U("Favoris"), QStringLiteral("favoris"), QString()));
    // Recent items and favourites are proposed in every case; a list to handle is proposed if
    // WidgetDisponible accepts it.
    for (const TAccueilListeATraiter &l : ListesATraiter()) {
        const TAccueilSection s = SectionWidget(l.Titre, QStringLiteral("atraiter"), l.Id);
        if (WidgetDisponible(s))
            proposer(s);
    }

    FArbre->setUpdatesEnabled(false);
    FArbre->clear();
    auto *widgets = new QTreeWidgetItem(FArbre, {U("Widgets de l'accueil")});
    for (const auto &p : std::as_const(FPropositions)) {
        auto *n = new QTreeWidgetItem(widgets, {p->Section.Titre});
        n->setData(0, RoleGenre, 1);
        n->setData(0, RoleObjet, QVariant::fromValue(quintptr(p.get())));
    }
    QTreeWidgetItem *categorie = nullptr;
    QString nomCategorie;
    for (const TVelmorDefinitionAction *def : std::as_const(actions)) {
        const QString nom = def->Categorie().isEmpty() ? U("Divers") : def->Categorie();
        // A new title node starts when the category differs from the previous one. "Ventes"
        // followed by "ventes" stays under one node, with the first spelling met.
        if (!categorie || nom.compare(nomCategorie, Qt::CaseInsensitive) != 0) {
            categorie = new QTreeWidgetItem(FArbre, {nom});
            nomCategorie = nom;
        }
        auto *n = new QTreeWidgetItem(categorie, {TitreAction(*def)});
        n->setData(0, RoleGenre, 2);
        n->setData(0, RoleObjet, QVariant::fromValue(quintptr(def)));
    }
    widgets->setExpanded(true);
    FArbre->setUpdatesEnabled(true);
}

// Finds the object behind a node by looking for its address among the present proposals or
// definitions. An address that is no longer there gives an empty result instead of a dangling
// pointer. Title nodes carry no RoleGenre, read as 0, and so give an empty result too.
TObjetArbre TFrKvAccueil::ObjetDuNoeud(const QTreeWidgetItem *ANoeud) const {
    TObjetArbre o;
    if (!ANoeud)
        return o;
    const auto adresse = ANoeud->data(0, RoleObjet).value<quintptr>();
    switch (ANoeud->data(0, RoleGenre).toInt()) {
    case 1:
        for (const auto &p : FPropositions)
            if (quintptr(p.get()) == adresse)
                o.Widget = p.get();
        break;
    case 2:
        for (const auto &def : RegistreActions().Definitions())
            if (quintptr(def.get()) == adresse)
                o.Action = def.get();
        break;
    }
    return o;
}

bool TFrKvAccueil::ArbreBeginDragNode(const QTreeWidgetItem *ANoeud) {
    // Emptied before the checks, so a refused drag does not leave the object of an earlier one for
    // TuilesDragOver to accept.
    FObjetGlisse = TObjetArbre();
    if (!FEdition)
        return false;
    FObjetGlisse = ObjetDuNoeud(ANoeud);
    return !FObjetGlisse.Vide();
}

void TFrKvAccueil::ArbreEndDrag() {
    FObjetGlisse = TObjetArbre();
}

bool TFrKvAccueil::TuilesDragOver() const {
    return FEdition && !FObjetGlisse.Vide();
}

void TFrKvAccueil::TuilesDragDrop(const QPoint &APos) {
    // The object is taken and the field emptied before placing it, since Deposer may show a
    // message and the drag must be over by then.
    const TObjetArbre objet = FObjetGlisse;
    FObjetGlisse = TObjetArbre();
    Deposer(objet, true, APos);
}

void TFrKvAccueil::ArbreDblClick() {
    // A title node or no current node gives an empty object, which Deposer ignores. Edit mode is
    // checked further on, in AjouterTuile and AjouterWidget.
    Deposer(ObjetDuNoeud(FArbre->currentItem()), false);
}

// ---------------------------------------------------------------------------------------------
// Adding

void TFrKvAccueil::Deposer(const TObjetArbre &AObjet, bool ADepose, const QPoint &APos) {
    // The drop point matters for tiles alone; a widget goes to the end of the sections wherever it
    // was dropped.
    if (AObjet.Action)
        AjouterTuile(*AObjet.Action, ADepose, APos);
    else if (AObjet.Widget)
        AjouterWidget(*AObjet.Widget);
}

void TFrKvAccueil::AjouterWidget(const TAccueilWidgetPropose &AWidget) {
    if (!FEdition)
        return;
    // Construire shows FConfig again, so tiles the user has moved since the last reading must be
    // read in first or they would jump back.
    LireEdition();
    for (const TAccueilSection &s : std::as_const(FConfig.Sections))
        if (s.MemeWidget(AWidget.Section)) {
            // Names the widget already present by its own title, which the user may have changed
            // since it was added.
            Prompts::ShowInformation(U("Le widget « ") + s.Titre + U(" » est déjà sur l'accueil."));
            return;
        }
    FConfig.Sections.append(AWidget.Section);
    Construire();
}

// Searches FConfig and not the screen, so LireEdition must have run just before. It also finds
// tiles that this view does not show.
bool TFrKvAccueil::ActionSurAccueil(const QString &AId) const {
    for (const TAccueilSection &s : FConfig.Sections)
        if (EstActions(s))
            for (const TAccueilTuile &t : s.Tuiles)
                if (t.Id.compare(AId, Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

// A tile brings its own group; without a tile, the group under the point is used. Both come back
// null when the point is on neither.
void TFrKvAccueil::PointTuiles(const QPoint &APos, TTileItem *&AItem, TTileGroup *&AGroupe) const {
    AItem = FTuilesCtl->ItemAt(APos);
    AGroupe = AItem ? AItem->Group() : FTuilesCtl->GroupAt(APos);
}

void TFrKvAccueil::AjouterTuile(const TVelmorDefinitionAction &AAction, bool ADepose, const QPoint &APos) {
    if (!FEdition)
        return;
    LireEdition();
    if (ActionSurAccueil(AAction.Id())) {
        Prompts::ShowInformation(U("« ") + TitreAction(AAction) + U(" » est déjà sur l'accueil."));
        return;
    }
    // Default size and no colour: the new tile follows its section.
    const TAccueilTuile tuile{AAction.Id(), atDefaut, QString()};
    TTileItem *item = nullptr;
    TTileGroup *groupe = nullptr;
    if (ADepose) {
        PointTuiles(APos, item, groupe);
    } else {
        item = FTuilesCtl->FocusedItem();
        groupe = item ? item->Group() : nullptr;
    }
    QList<TAccueilSection> &sections = FConfig.Sections;
    if (item && FIndexTuiles.contains(item)) {
        const auto [s, p] = FIndexTuiles.value(item);
        // A dropped tile takes the place of the one under the pointer, and a double click puts it
        // after the focused one. With that tile at position 2, the new one lands at 2 or at 3.
        sections[s].Tuiles.insert(ADepose ? p : p + 1, tuile);
    } else if (groupe && FIndexGroupes.contains(groupe)) {
        sections[FIndexGroupes.value(groupe)].Tuiles.append(tuile);
    } else if (ADepose || FIndexGroupes.isEmpty()) {
        // Dropped outside the groups, or no group is displayed yet: the tile opens a section of
        // its own. With three groups shown it is inserted at 3, after the displayed sections and
        // before the widgets.
        TAccueilSection nouvelle;
        nouvelle.Nouvelle(U("Nouvelle section"), QStringLiteral("actions"));
        nouvelle.Tuiles.append(tuile);
        sections.insert(int(FIndexGroupes.size()), nouvelle);
    } else {
        // Double click without a focused tile: the tile goes to the last displayed section, the
        // highest position in the map. The map is not empty here, so 0 is a valid start.
        int derniere = 0;
        for (int s : std::as_const(FIndexGroupes))
            derniere = std::max(derniere, s);
        sections[derniere].Tuiles.append(tuile);
    }
    Construire();
}

// ---------------------------------------------------------------------------------------------
// The tile and section menu

void TFrKvAccueil::TuilesContextPopup(const QPoint &APos, bool AParClavier) {
    if (!FEdition)
        return;
    TTileItem *item = nullptr;
    TTileGroup *groupe = nullptr;
    // Opened from the keyboard, the menu concerns the focused tile, since the pointer may be
    // elsewhere.
    if (AParClavier) {
        item = FTuilesCtl->FocusedItem();
        groupe = item ? item->Group() : nullptr;
    } else {
        PointTuiles(APos, item, groupe);
    }
    // CommandeTuile runs after this method has returned and finds its target through these two
    // fields.
    FCibleTuile = item;
    FCibleGroupe = groupe;
    if (!item && !groupe)
        return;
    // Fills the index maps used below. CommandeTuile relies on the same positions and does not
    // read the screen again.
    LireEdition();
    ViderMenu();
    const QStringList teintes = NomsTeintes();
    // Builds an exclusive choice of colours. The tag is the command times 100 plus the rank of the
    // shade, 0 being the first entry for no colour of its own: the third shade of command 2 gives
    // 203. More than 99 shades would run into the next command's tags.
    auto radios = [this, &teintes](QMenu *ASousMenu, int ACommande, const QString &APremier,
                                   const QString &ACouleur) {
        auto *groupeRadio = new QActionGroup(ASousMenu);
        QAction *premier = AjouterCommande(ASousMenu, APremier, ACommande * 100, false);
        premier->setCheckable(true);
        premier->setChecked(ACouleur.isEmpty());
        groupeRadio->addAction(premier);
        for (int v = 1; v <= teintes.size(); ++v) {
            QAction *a = AjouterCommande(ASousMenu, Capitale(teintes.at(v - 1)), ACommande * 100 + v, false);
            a->setCheckable(true);
            a->setChecked(ACouleur.compare(teintes.at(v - 1), Qt::CaseInsensitive) == 0);
            groupeRadio->addAction(a);
        }
    };
    if (item && FIndexTuiles.contains(item)) {
        const auto [s, p] = FIndexTuiles.value(item);
        const TAccueilTuile &tuile = FConfig.Sections.at(s).Tuiles.at(p);
        const TVelmorDefinitionAction *def = RegistreActions().Definition(tuile.Id);
        AjouterCommande(FMenu, U("Tuile « ") + (def ? def->Titre() : tuile.Id) + U(" »"), 0, false);
        QMenu *tailles = FMenu->addMenu(U("Taille de la tuile"));
        auto *groupeTailles = new QActionGroup(tailles);
        const char *const noms[] = {"Comme la section", "Petite (icône seule)", "Normale", "Large",
                                    "Très large"};
        // The loop value is both the TAccueilTaille value and the position in the names, so the
        // two must keep the same order. Choosing "Large" sends 103.
        for (int v = 0; v <= 4; ++v) {
            QAction *a = AjouterCommande(tailles, U(noms[v]), 100 + v, false);
            a->setCheckable(true);
            a->setChecked(int(tuile.Taille) == v);
            groupeTailles->addAction(a);
        }
        radios(FMenu->addMenu(U("Couleur de la tuile")), 2, U("Comme la section"), tuile.Couleur);
        AjouterCommande(FMenu, U("Placer dans une nouvelle section..."), 400, false);
        AjouterCommande(FMenu, U("Retirer la tuile"), 300, false);
        FMenu->addSeparator();
    }
    if (groupe && FIndexGroupes.contains(groupe)) {
        const int s = FIndexGroupes.value(groupe);
        const TAccueilSection &section = FConfig.Sections.at(s);
        AjouterCommande(FMenu, U("Section « ") + section.Titre + U(" »"), 0, false);
        QMenu *tailles = FMenu->addMenu(U("Taille des tuiles"));
        auto *groupeTailles = new QActionGroup(tailles);
        const char *const noms[] = {"Petite (icône seule)", "Normale", "Large", "Très large"};
        // A section has no "Comme la section" entry, so its default size is ticked as "Normale".
        // CommandeTuile does the reverse and stores "Normale" as atDefaut.
        const int taille = section.Taille == atDefaut ? int(atNormale) : int(section.Taille);
        for (int v = 1; v <= 4; ++v) {
            QAction *a = AjouterCommande(tailles, U(noms[v - 1]), 1100 + v, false);
            a->setCheckable(true);
            a->setChecked(taille == v);
            groupeTailles->addAction(a);
        }
        radios(FMenu->addMenu(U("Couleur de la section")), 12, U("Couleurs du thème"), section.Couleur);
        AjouterCommande(FMenu, U("Renommer la section..."), 1300, false);
        // Displayed sections come first in the model, so the limits are 0 and the number of
        // groups, not the number of sections.
        AjouterCommande(FMenu, U("Monter la section"), 1400, false)->setEnabled(s > 0);
        AjouterCommande(FMenu, U("Descendre la section"), 1500, false)
            ->setEnabled(s < FIndexGroupes.size() - 1);
        AjouterCommande(FMenu, U("Supprimer la section"), 1600, false);
    }
    if (!FMenu->isEmpty())
        FMenu->popup(QCursor::pos());
}

void TFrKvAccueil::CommandeTuile(int ATag) {
    // Splits the tag built by the menu: 1203 is command 12 with value 3.
    const int commande = ATag / 100, valeur = ATag % 100;
    const QStringList teintes = NomsTeintes();
    // Value 0 gives an empty colour, which stands for the first entry of the colour menus.
    const QString couleur =
        valeur >= 1 && valeur <= teintes.size() ? teintes.at(valeur - 1).toLower() : QString();
    int s = -1, p = -1;
    if (FCibleTuile && FIndexTuiles.contains(FCibleTuile.data()))
        std::tie(s, p) = FIndexTuiles.value(FCibleTuile.data());
    const int sg = FCibleGroupe && FIndexGroupes.contains(FCibleGroupe.data())
                       ? FIndexGroupes.value(FCibleGroupe.data())
                       : -1;
    QList<TAccueilSection> &sections = FConfig.Sections;
    // A tile or group missing from the maps leaves its position at -1; each command tests the flag
    // it needs before touching the model.
    const bool tuile = s >= 0 && s < sections.size() && p >= 0 && p < sections.at(s).Tuiles.size();
    const bool section = sg >= 0 && sg < sections.size();
    switch (commande) {
    case 1:
        if (!tuile)
            return;
        sections[s].Tuiles[p].Taille = TAccueilTaille(std::clamp(valeur, 0, 4));
        break;
    case 2:
        if (!tuile)
            return;
        sections[s].Tuiles[p].Couleur = couleur;
        break;
    case 3:
        if (!tuile)
            return;
        sections[s].Tuiles.removeAt(p);
        // A section that loses its last tile goes with it. Tiles this view cannot show count as
        // well and keep the section in place.
        if (sections.at(s).Tuiles.isEmpty())
            sections.removeAt(s);
        break;
    case 4: {
        if (!tuile)
            return;
        QString titre = U("Nouvelle section");
        // Asked before anything is changed, so cancelling or giving a blank title leaves the model
        // as it was.
        if (!Prompts::InputText(U("Nouvelle section"), U("Titre de la section"), titre) ||
            titre.trimmed().isEmpty())
            return;
        TAccueilSection nouvelle;
        nouvelle.Nouvelle(titre.trimmed(), QStringLiteral("actions"));
        nouvelle.Couleur = sections.at(s).Couleur;
        nouvelle.Tuiles.append(sections[s].Tuiles.takeAt(p));
        // Inserting behind s keeps s valid for the test that follows. If the former section is now
        // empty it is removed, and the new one moves into its place.
        sections.insert(s + 1, nouvelle);
        if (sections.at(s).Tuiles.isEmpty())
            sections.removeAt(s);
        break;
    }
    case 11:
        if (!section)
            return;
        sections[sg].Taille = valeur == int(atNormale) ? atDefaut : TAccueilTaille(std::clamp(valeur, 0, 4));
        break;
    case 12:
        if (!section)
            return;
        sections[sg].Couleur = couleur;
        break;
    case 13: {
        if (!section)
            return;
        QString titre = sections.at(sg).Titre;
        if (!Prompts::InputText(U("Renommer la section"), U("Titre de la section"), titre) ||
            titre.trimmed().isEmpty())
            return;
        sections[sg].Titre = titre.trimmed();
        break;
    }
    case 14:
    case 15: {
        // The neighbour must be a displayed section. With three groups followed by two widgets,
        // moving section 2 down would reach 3 and is refused.
        const int autre = commande == 14 ? sg - 1 : sg + 1;
        if (!section || autre < 0 || autre >= FIndexGroupes.size())
            return;
        sections.swapItemsAt(sg, autre);
        break;
    }
    case 16:
        if (!section ||
            Prompts::Confirm(U("Supprimer la section « ") + sections.at(sg).Titre + U(" » et ses tuiles ?"),
                             pbYesNo) != TPromptResult::Yes)
            return;
        sections.removeAt(sg);
        break;
    default:
        return;
    }
    // Reached by the commands that changed the model; the others have already returned without a
    // rebuild.
    Construire();
}
