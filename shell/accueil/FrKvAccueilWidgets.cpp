// The widget column of the home page: one small list per widget section of the model (recent
// items, favourites, lists to handle), their context menus in both modes, and the opening of a
// line in its window.

#include "shell/accueil/FrKvAccueil.h"

#include "data/KvPgErreurUtilisateur.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ServicesDocuments.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/tiles/TileControl.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtGui/QActionGroup>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

constexpr int RoleLigne = Qt::UserRole;       // the line's index + 1, 0 for the empty text
constexpr int RoleCouleur = Qt::UserRole + 1; // TTdbCouleur of the "Détail" cell
// In pixels at 96 dpi; ConstruireWidgets scales the heights it computes from it.
constexpr int HauteurLigne = 19;

QColor CouleurTableau(TTdbCouleur ACouleur) {
    switch (ACouleur) {
    case tcoVert:
        return QColor(0x2E, 0x7D, 0x32);
    case tcoOrange:
        return QColor(0xE6, 0x51, 0x00);
    case tcoRouge:
        return QColor(0xC6, 0x28, 0x28);
    // An invalid colour means no emphasis; initStyleOption then leaves the cell in its normal
    // style.
    default:
        return QColor();
    }
}

// The list of one widget: Enter and the context menu reach the frame.
class TListeWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Both callbacks are set by ConstruireWidgets and may be empty: without OnOuvrir, Enter keeps
    // its usual behaviour in the tree.
    std::function<void()> OnOuvrir;
    // AParSouris tells a right click from the keyboard, where the position does not designate the
    // line the user means.
    std::function<void(const QPoint &APos, bool AParSouris)> OnMenu;

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OnOuvrir) {
            e->accept();
            OnOuvrir();
            return;
        }
        QTreeWidget::keyPressEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent *e) override {
        // Accepted even without a callback, so the event does not go on to the parent widget.
        e->accept();
        if (OnMenu)
            OnMenu(e->pos(), e->reason() == QContextMenuEvent::Mouse);
    }
};

// The "Détail" text of a dashboard line in its colour, in bold, unless the line is selected.
class TDessinCelluleWidget : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        // A selected line keeps the palette's own colours, so its text stays readable on the
        // highlight.
        if (AIndex.column() != 1 || (AOption->state & QStyle::State_Selected))
            return;
        const QColor c = CouleurTableau(TTdbCouleur(AIndex.data(RoleCouleur).toInt()));
        if (!c.isValid())
            return;
        AOption->font.setBold(true);
        AOption->palette.setColor(QPalette::Text, c);
    }
};

// Ignores case, so a model holding "Recents" is recognised as "recents".
bool EstType(const TAccueilSection &ASection, const char *AType) {
    return ASection.TypeSection.compare(QLatin1String(AType), Qt::CaseInsensitive) == 0;
}

} // namespace

// Zero or less means the default of 10 lines. CommandeWidget stores 0 when the user picks 10.
int32_t MaxLignes(const TAccueilSection &ASection) {
    return ASection.Max >= 1 ? ASection.Max : 10;
}

TAccueilWidgetAffiche::~TAccueilWidgetAffiche() {
    // This object owns the list and its layout group, so clearing FWidgets removes both from the
    // page. The list goes first, while the group that holds it still exists.
    delete Liste;
    delete Groupe;
}

// ---------------------------------------------------------------------------------------------
// Building and reloading

bool TFrKvAccueil::WidgetDisponible(const TAccueilSection &ASection) const {
    // Recent items and favourites depend on no action. Any other type than "atraiter" is refused.
    if (EstType(ASection, "recents") || EstType(ASection, "favoris"))
        return true;
    if (!EstType(ASection, "atraiter"))
        return false;
    TAccueilListeATraiter liste;
    if (!TrouverListeATraiter(ASection.Liste, liste))
        return false;
    // In a group's model it is enough that the action is registered; on the user's own page it
    // must also be available there.
    if (FModeleGroupe)
        return RegistreActions().Definition(liste.Action) != nullptr;
    return RegistreActions().Disponible(liste.Action);
}

// Turns a widget's rank, counted from 1 among the widget sections, into its position in
// FConfig.Sections. With the sections actions, recents, actions, favoris, rank 2 gives 3. A rank
// below 1 or past the last widget gives -1, which callers use to learn that there is no neighbour.
int TFrKvAccueil::IndexWidget(int ARang) const {
    if (ARang < 1)
        return -1;
    int n = 0;
    for (int i = 0; i < FConfig.Sections.size(); ++i)
        if (FConfig.Sections.at(i).EstWidget() && ++n == ARang)
            return i;
    return -1;
}

void TFrKvAccueil::ConstruireWidgets() {
    LayoutBase()->BeginUpdate();
    // Points into FWidgets, so it is reset before the widgets are destroyed.
    FCibleWidget = nullptr;
    FWidgets.clear();
    // 1 at 96 dpi and 1.5 at 144 dpi.
    const qreal echelle = LayoutBase()->logicalDpiY() / 96.0;
    int rang = 0;
    for (const TAccueilSection &section : std::as_const(FConfig.Sections)) {
        if (!section.EstWidget())
            continue;
        // Counted before the availability test, because IndexWidget also counts the widgets that
        // are not shown. Counting after it would make commands act on the wrong section.
        ++rang;
        if (!WidgetDisponible(section))
            continue;
        auto w = std::make_unique<TAccueilWidgetAffiche>();
        w->Rang = rang;
        w->Section = section;
        // Numbers the widgets actually shown, so it can be lower than the rank; it serves the
        // object names and the Tag property.
        const int n = int(FWidgets.size());
        w->Groupe = FGrpWidgets->AddGroup(QStringLiteral("GrpWidget%1").arg(n), section.Titre);
        w->Groupe->SetAlignHorz(ahClient);
        auto *liste = new TListeWidget(this);
        liste->setObjectName(QStringLiteral("ListeWidget%1").arg(n));
        liste->setColumnCount(2);
        liste->setHeaderLabels({U("Élément"), U("Détail")});
        liste->setHeaderHidden(true);
        liste->setRootIsDecorated(false);
        liste->setItemsExpandable(false);
        liste->setWordWrap(true);
        liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
        liste->setSelectionBehavior(QAbstractItemView::SelectRows);
        liste->setSelectionMode(QAbstractItemView::SingleSelection);
        liste->setColumnWidth(0, 200);
        liste->setColumnWidth(1, 140);
        liste->header()->setStretchLastSection(false);
        liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        liste->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        liste->setItemDelegate(new TDessinCelluleWidget(liste));
        liste->setProperty("Tag", n);
        // a list shows at most 10 lines; longer ones scroll
        const int hauteur = std::min<int>(MaxLignes(section), 10) * HauteurLigne + 6;
        // At 96 dpi ten lines or more give 196 pixels and five give 101. The minimum is two lines,
        // 44 pixels, so the layout can shrink a list when space is short; a list of one line stays
        // at 25.
        liste->setMinimumHeight(qRound(std::min(hauteur, 2 * HauteurLigne + 6) * echelle));
        liste->setMaximumHeight(qRound(hauteur * echelle));
        liste->resize(liste->width(), qRound(hauteur * echelle));
        // The widget is looked up when the key is pressed instead of being captured, so a list
        // that has left FWidgets simply does nothing.
        liste->OnOuvrir = [this, liste] {
            if (TAccueilWidgetAffiche *cible = WidgetDeListe(liste))
                OuvrirLigne(cible, LigneFocalisee(cible));
        };
        liste->OnMenu = [this, liste](const QPoint &p, bool souris) {
            // The call comes from a Qt event handler, which an exception must not leave, so it is
            // dealt with here.
            try {
                WidgetContextPopup(liste, p, souris);
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        };
        // A double click takes the same path as Enter and opens the current line.
        connect(liste, &QTreeWidget::itemDoubleClicked, this, [this, liste] {
            if (TAccueilWidgetAffiche *cible = WidgetDeListe(liste))
                OuvrirLigne(cible, LigneFocalisee(cible));
        });
        w->Liste = liste;
        TLayoutItem *item = w->Groupe->AddItem(QStringLiteral("ItmWidget%1").arg(n), liste);
        item->SetShowCaption(false);
        item->SetAlignHorz(ahClient);
        FWidgets.push_back(std::move(w));
    }
    // Without a widget to show, the column and its splitter disappear.
    FGrpWidgets->SetVisible(!FWidgets.empty());
    FSplWidgets->SetVisible(!FWidgets.empty());
    LayoutBase()->EndUpdate();
    // The lists are still empty at this point; this call fills them, including those to handle.
    RafraichirWidgets(false);
}

void TFrKvAccueil::RemplirListe(TAccueilWidgetAffiche *AWidget, const QString &AVide) {
    QTreeWidget *liste = AWidget->Liste;
    liste->setUpdatesEnabled(false);
    liste->clear();
    QList<QTreeWidgetItem *> noeuds;
    for (int i = 0; i < AWidget->Lignes.size(); ++i) {
        const TAccueilLigne &l = AWidget->Lignes.at(i);
        auto *n = new QTreeWidgetItem({l.Libelle, l.Detail});
        // Shifted by one because a role that was not set reads as 0, the value kept for the empty
        // text.
        n->setData(0, RoleLigne, i + 1);
        n->setData(1, RoleCouleur, int(l.Couleur));
        n->setToolTip(0, l.Libelle);
        n->setToolTip(1, l.Detail);
        noeuds << n;
    }
    // An empty list gets one line with the explanation. Its role of 0 makes LigneFocalisee return
    // -1, so it can be neither opened nor marked as a favourite.
    if (noeuds.isEmpty()) {
        auto *n = new QTreeWidgetItem({AVide});
        n->setData(0, RoleLigne, 0);
        n->setToolTip(0, AVide);
        noeuds << n;
    }
    liste->addTopLevelItems(noeuds);
    // With no lines the second column has nothing to show, and hiding it gives the explanation the
    // full width.
    liste->setColumnHidden(1, AWidget->Lignes.isEmpty());
    liste->setUpdatesEnabled(true);
}

void TFrKvAccueil::RafraichirWidgets(bool AElementsSeulement) {
    // Recent items and favourites come from the same reading. It is done once per refresh, when
    // the first widget needs it, and shared by the others.
    bool elementsLus = false;
    QList<TAccueilLigne> elements;
    for (const auto &w : FWidgets) {
        const bool atraiter = EstType(w->Section, "atraiter");
        // With AElementsSeulement, the lists to handle keep their lines and title and are not
        // loaded again.
        if (AElementsSeulement && atraiter)
            continue;
        // Starts again from the section's title each time, so the count added below does not pile
        // up from one refresh to the next.
        QString titre = w->Section.Titre;
        w->Lignes.clear();
        QString vide = U("Aucun élément");
        const int32_t max = MaxLignes(w->Section);
        if (FModeleGroupe) {
            // Nothing is loaded while a group's model is shown, since the lines differ for each
            // member.
            vide = U("Contenu propre à chaque membre du groupe");
        } else if (atraiter) {
            TAccueilListeATraiter liste;
            // A list that cannot be found leaves the widget empty with the general text.
            if (TrouverListeATraiter(w->Section.Liste, liste)) {
                try {
                    int32_t total = 0;
                    w->Lignes = liste.Charger(max, total);
                    // The title shows the total reported by the load and not the number of lines:
                    // a list limited to 10 lines can read "(37)".
                    if (total > 0)
                        titre += QStringLiteral(" (") + QString::number(total) + QLatin1Char(')');
                    vide = liste.Vide.isEmpty() ? U("Rien à traiter") : liste.Vide;
                } catch (const std::exception &e) {
                    // A failing list is logged and shown as unavailable, and the loop goes on to
                    // the other widgets.
                    ErrorSink::Journaliser(e, U("Accueil : liste à traiter ") + w->Section.Liste);
                    w->Lignes.clear();
                    vide = U("Liste indisponible");
                }
            }
        } else if (EstType(w->Section, "recents") || EstType(w->Section, "favoris")) {
            if (!elementsLus) {
                elements = LireRecentsFavoris();
                elementsLus = true;
            }
            const bool favoris = EstType(w->Section, "favoris");
            for (const TAccueilLigne &l : std::as_const(elements)) {
                // The limit applies in the order the elements were read, before the sort below.
                // With 14 favourites and a limit of 10, the first ten read are kept and then put
                // in alphabetical order.
                if (w->Lignes.size() >= max)
                    break;
                if (!favoris || l.Favori)
                    w->Lignes.append(l);
            }
            if (favoris) {
                std::stable_sort(w->Lignes.begin(), w->Lignes.end(),
                                 [](const TAccueilLigne &a, const TAccueilLigne &b) {
                                     return a.Libelle.compare(b.Libelle, Qt::CaseInsensitive) < 0;
                                 });
                vide = U("Aucun favori : clic droit sur un récent, « Ajouter aux favoris »");
            } else {
                vide = U("Les documents, tiers et articles ouverts apparaîtront ici");
            }
        }
        w->Groupe->SetCaption(titre);
        RemplirListe(w.get(), vide);
    }
}

// ---------------------------------------------------------------------------------------------
// Lines

TAccueilWidgetAffiche *TFrKvAccueil::WidgetDeListe(const QTreeWidget *AListe) const {
    // A list that belongs to no present widget gives null, which callers test.
    for (const auto &w : FWidgets)
        if (w->Liste == AListe)
            return w.get();
    return nullptr;
}

// Gives the position of the current line in Lignes, or -1 for no widget, no current line or the
// empty text. The upper bound is checked too, so a result of 0 or more can be used as an index
// directly.
int TFrKvAccueil::LigneFocalisee(const TAccueilWidgetAffiche *AWidget) const {
    if (!AWidget || !AWidget->Liste->currentItem())
        return -1;
    const int i = AWidget->Liste->currentItem()->data(0, RoleLigne).toInt() - 1;
    return i >= 0 && i < AWidget->Lignes.size() ? i : -1;
}

void TFrKvAccueil::OuvrirLigne(const TAccueilWidgetAffiche *AWidget, int AIndex) {
    // While the page is being edited, Enter and double click open nothing.
    if (FEdition || !AWidget || AIndex < 0 || AIndex >= AWidget->Lignes.size())
        return;
    // A copy, since opening a window may refresh the widgets and replace their lines, and the
    // label is still needed for the error message.
    const TAccueilLigne ligne = AWidget->Lignes.at(AIndex);
    try {
        const TServicesCommandes &services = ServicesCommandes();
        switch (ligne.Nature) {
        case anDocument:
            OpenDocument(ligne.Id);
            break;
        case anTiers:
            // The same record the document editors' "Fiche tièrs" opens.
            if (ServicesDocuments().FicheClientEdit)
                ServicesDocuments().FicheClientEdit(ligne.Id);
            else
                Prompts::ShowInformation(TexteFonctionnaliteEnMigration(U("Fiche tiers")));
            break;
        case anArticle:
            if (services.FicheArticleEdit)
                services.FicheArticleEdit(ligne.Id);
            else
                Prompts::ShowInformation(TexteFonctionnaliteEnMigration(U("Fiche article")));
            break;
        case anTableauBord:
            if (services.OuvrirTableauBord)
                services.OuvrirTableauBord(ligne.Id, false);
            else
                Prompts::ShowInformation(TexteFonctionnaliteEnMigration(U("Tableaux de bord")));
            break;
        case anAucune:
            break;
        }
    } catch (const std::exception &e) {
        // A line that cannot be opened gives a warning with its label, and the page remains
        // usable.
        Prompts::ShowWarning(U("« ") + ligne.Libelle + U(" » ne peut pas être ouvert :\n") +
                             MessageException(e));
    }
}

// ---------------------------------------------------------------------------------------------
// Menus

QAction *TFrKvAccueil::AjouterCommande(QMenu *AMenu, const QString &ATexte, int ATag, bool AWidget) {
    // Adds an entry shared by both kinds of menu. The tag is a command times 100 plus a value; a
    // tag below 100 has no command and makes a disabled heading. AWidget decides whether
    // CommandeWidget or CommandeTuile receives it.
    QAction *a = AMenu->addAction(ATexte);
    a->setData(ATag);
    if (ATag / 100 == 0)
        a->setEnabled(false);
    else
        connect(a, &QAction::triggered, this, [this, ATag, AWidget] {
            // the menu's own turn is over: a command may rebuild the menu's owner
            if (AWidget)
                CommandeWidget(ATag);
            else
                CommandeTuile(ATag);
        });
    return a;
}

void TFrKvAccueil::ViderMenu() {
    // Tile and widget menus share FMenu, so each of them starts by emptying it.
    FMenu->clear();
    // the sub-menus of the last menu belong to it as children: they go with their items
    qDeleteAll(FMenu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
}

void TFrKvAccueil::WidgetContextPopup(QTreeWidget *AListe, const QPoint &APos, bool AParSouris) {
    TAccueilWidgetAffiche *w = WidgetDeListe(AListe);
    if (!w)
        return;
    // Kept with FCibleLigne for CommandeWidget, which runs after the popup has been shown and this
    // method has returned.
    FCibleWidget = w;
    // A right click first makes the line under the pointer current, so the menu concerns that
    // line. On blank space, or from the keyboard, the current line is kept.
    if (AParSouris)
        if (QTreeWidgetItem *n = AListe->itemAt(APos))
            AListe->setCurrentItem(n);
    FCibleLigne = LigneFocalisee(w);
    ViderMenu();
    const QString titre = w->Section.Titre;
    if (FEdition) {
        AjouterCommande(FMenu, U("Widget « ") + titre + U(" »"), 0, true);
        AjouterCommande(FMenu, U("Renommer le widget..."), 2100, true);
        QMenu *lignes = FMenu->addMenu(U("Nombre de lignes"));
        auto *radio = new QActionGroup(lignes);
        for (int n : {5, 10, 15, 20}) {
            // The number of lines travels in the tag: 15 gives 2215, read back as command 22 with
            // value 15. If the section has another limit, such as 7, no entry is ticked.
            QAction *a = AjouterCommande(lignes, QString::number(n), 2200 + n, true);
            a->setCheckable(true);
            a->setChecked(n == MaxLignes(w->Section));
            radio->addAction(a);
        }
        // Ranks include widgets that are not shown, as IndexWidget does, so moving can mean
        // changing places with one of those.
        AjouterCommande(FMenu, U("Monter le widget"), 2300, true)->setEnabled(w->Rang > 1);
        AjouterCommande(FMenu, U("Descendre le widget"), 2400, true)
            ->setEnabled(IndexWidget(w->Rang + 1) >= 0);
        AjouterCommande(FMenu, U("Retirer le widget"), 2500, true);
    } else {
        const bool atraiter = EstType(w->Section, "atraiter");
        // Without a real line the menu offers just the commands that concern the whole list.
        if (FCibleLigne >= 0) {
            QAction *ouvrir = AjouterCommande(FMenu, U("Ouvrir"), 3100, true);
            FMenu->setDefaultAction(ouvrir);
            if (!atraiter) {
                const bool favori = w->Lignes.at(FCibleLigne).Favori;
                // The last digit carries the state to set: 3201 adds the favourite and 3200
                // removes it.
                AjouterCommande(FMenu, favori ? U("Retirer des favoris") : U("Ajouter aux favoris"),
                                favori ? 3200 : 3201, true);
            }
            // Removing applies to the list of recent items; in the favourites, taking off the mark
            // has that effect.
            if (EstType(w->Section, "recents"))
                AjouterCommande(FMenu, U("Retirer de la liste"), 3300, true);
            FMenu->addSeparator();
        }
        TAccueilListeATraiter liste;
        if (atraiter && TrouverListeATraiter(w->Section.Liste, liste)) {
            QString texte = U("Ouvrir la liste complète");
            if (const TVelmorDefinitionAction *def = RegistreActions().Definition(liste.Action))
                texte += QStringLiteral(" (") + def->Titre() + QLatin1Char(')');
            AjouterCommande(FMenu, texte, 3400, true);
        }
        AjouterCommande(FMenu, U("Actualiser"), 3500, true);
    }
    if (!FMenu->isEmpty())
        FMenu->popup(QCursor::pos());
}

void TFrKvAccueil::CommandeWidget(int ATag) {
    // The widgets may have been rebuilt since the menu opened. The address is looked for in
    // FWidgets before it is used, so a command aimed at a destroyed widget is dropped.
    const auto trouve = std::find_if(FWidgets.begin(), FWidgets.end(),
                                     [this](const auto &w) { return w.get() == FCibleWidget; });
    if (!FCibleWidget || trouve == FWidgets.end())
        return;
    TAccueilWidgetAffiche *w = FCibleWidget;
    const int commande = ATag / 100, valeur = ATag % 100;
    // Commands 31 to 35 belong to normal use: they leave the model alone and return without
    // rebuilding the page.
    if (commande >= 31 && commande <= 35) {
        // The lines may have been refreshed while the menu was open, so the remembered position is
        // checked again.
        const bool ligne = FCibleLigne >= 0 && FCibleLigne < w->Lignes.size();
        // Copied because a command may lead to a rebuild that destroys w, while the error message
        // still needs the title.
        const QString titre = w->Section.Titre;
        try {
            switch (commande) {
            case 31:
                OuvrirLigne(w, FCibleLigne);
                break;
            case 32:
                if (ligne)
                    MarquerFavori(w->Lignes.at(FCibleLigne).Nature, w->Lignes.at(FCibleLigne).Id,
                                  valeur == 1);
                break;
            case 33:
                if (ligne)
                    RetirerElementAccueil(w->Lignes.at(FCibleLigne).Nature, w->Lignes.at(FCibleLigne).Id);
                break;
            case 34: {
                TAccueilListeATraiter liste;
                if (TrouverListeATraiter(w->Section.Liste, liste))
                    RegistreActions().Executer(liste.Action);
                break;
            }
            case 35:
                // The alerts are dropped before the lists are loaded again.
                InvaliderAlertes();
                RafraichirWidgets(false);
                break;
            }
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, U("Accueil : widget ") + titre);
            Prompts::ShowError(MessageUtilisateur(e));
        }
        return;
    }
    if (commande < 21 || commande > 25)
        return;
    // The rank is kept because LireEdition changes positions. Actions A, recents, actions B,
    // favoris becomes A, B, recents, favoris: the recents widget moves from 1 to 2 but keeps rank
    // 1, since sections without a tile group stay in order among themselves.
    const int rang = w->Rang;
    LireEdition();
    const int k = IndexWidget(rang);
    if (k < 0)
        return;
    QList<TAccueilSection> &sections = FConfig.Sections;
    switch (commande) {
    case 21: {
        QString titre = sections.at(k).Titre;
        // Cancelling or giving a blank title returns before anything is changed or rebuilt.
        if (!Prompts::InputText(U("Renommer le widget"), U("Titre du widget"), titre) ||
            titre.trimmed().isEmpty())
            return;
        sections[k].Titre = titre.trimmed();
        break;
    }
    case 22:
        // 10 is stored as 0, the value MaxLignes reads as the default.
        sections[k].Max = valeur == 10 ? 0 : valeur;
        break;
    case 23:
    case 24: {
        // Changes places with the widget of the neighbouring rank, whatever lies between them in
        // the model. At either end IndexWidget gives -1 and nothing moves.
        const int j = IndexWidget(commande == 23 ? rang - 1 : rang + 1);
        if (j >= 0)
            sections.swapItemsAt(k, j);
        break;
    }
    case 25:
        sections.removeAt(k);
        break;
    }
    // The rebuild destroys the widget that w points to, so nothing may use it after this call.
    Construire();
}

// ---------------------------------------------------------------------------------------------
// Help

QString TFrKvAccueil::PageAide(const QPoint &AEcran) const {
    // a control counts when it is shown and the point lies inside it
    auto sous = [&AEcran](const QWidget *AControle, QPoint &APos) {
        // A hidden control can still have a rectangle containing the point, so visibility is
        // tested first.
        if (!AControle || !AControle->isVisible())
            return false;
        APos = AControle->mapFromGlobal(AEcran);
        return AControle->rect().contains(APos);
    };
    QPoint p;
    // The viewports are tested because ItemAt and itemAt expect coordinates relative to them. Once
    // the point lies in the tiles the search ends there: a tile gives the page of its action, and
    // the space around it gives an empty name.
    if (sous(FTuilesCtl->viewport(), p)) {
        if (TTileItem *item = FTuilesCtl->ItemAt(p); item && item->Tag() >= 0 && item->Tag() < FTuiles.size())
            return QStringLiteral("actions/") + FTuiles.at(int(item->Tag())).Id;
        return QString();
    }
    // The tree counts in edit mode only. An action leads to its own page and a list to handle to
    // that of the action behind it; titles, recent items and favourites give an empty name.
    if (FEdition && sous(FArbre->viewport(), p)) {
        const TObjetArbre o = ObjetDuNoeud(FArbre->itemAt(p));
        TAccueilListeATraiter liste;
        if (o.Action)
            return QStringLiteral("actions/") + o.Action->Id();
        if (o.Widget && EstType(o.Widget->Section, "atraiter") &&
            TrouverListeATraiter(o.Widget->Section.Liste, liste))
            return QStringLiteral("actions/") + liste.Action;
        return QString();
    }
    for (const auto &w : FWidgets) {
        TAccueilListeATraiter liste;
        // Recent items and favourites have no action behind them, so pointing at them ends with an
        // empty name.
        if (EstType(w->Section, "atraiter") && sous(w->Liste->viewport(), p) &&
            TrouverListeATraiter(w->Section.Liste, liste))
            return QStringLiteral("actions/") + liste.Action;
    }
    return QString();
}
