#include "platform/layout/LayoutControl.h"

#include "platform/Visibilite.h"

#include "platform/Exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <utility>

namespace {

constexpr quint32 LayoutMagic = 0x564C4159; // "VLAY"
constexpr qint32 LayoutVersion = 1;

// The handle of a splitter item: drags resize the element before it.
class TSplitterHandle : public QFrame {
public:
    TSplitterHandle(TLayoutSplitterItem *item, QWidget *parent) : QFrame(parent), FItem(item) {
        setFrameShape(QFrame::NoFrame);
        setMinimumSize(5, 5);
    }
    void SetVertical(bool vertical) {
        setCursor(vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
        setSizePolicy(vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                      vertical ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        FVertical = vertical;
    }

protected:
    void mousePressEvent(QMouseEvent *e) override { FLast = e->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        const QPoint p = e->globalPosition().toPoint();
        const int delta = FVertical ? p.y() - FLast.y() : p.x() - FLast.x();
        FLast = p;
        if (delta)
            FItem->DragBy(delta);
    }

private:
    TLayoutSplitterItem *FItem;
    QPoint FLast;
    bool FVertical = true;
};

// An item's caption. A wrapped label lays its whole text out again each time a layout asks its
// height for a width, and layouts above it ask at every pass, for every caption, whichever
// changed: a dashboard of sixty cards spent most of its time there. The heights are kept per
// width until the text, the wrapping or the font changes.
class TLibelleLayout final : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int w) const override {
        if (FTexte != text() || FRetour != wordWrap() || FMarges != contentsMargins()) {
            FTexte = text();
            FRetour = wordWrap();
            FMarges = contentsMargins();
            FLargeurs.clear();
        }
        for (const auto &p : FLargeurs)
            if (p.first == w)
                return p.second;
        const int h = QLabel::heightForWidth(w);
        if (FLargeurs.size() >= 8)
            FLargeurs.removeFirst();
        FLargeurs.append({w, h});
        return h;
    }

protected:
    void changeEvent(QEvent *e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            FLargeurs.clear();
        QLabel::changeEvent(e);
    }

private:
    mutable QString FTexte;
    mutable bool FRetour = false;
    mutable QMargins FMarges;
    mutable QList<std::pair<int, int>> FLargeurs;
};

// The frame of a group: a group with a look is painted flat, in the look's background colour and
// with a one-pixel border of its border colour.
class TCadreGroupe final : public QFrame {
public:
    TCadreGroupe(TLayoutGroup *AGroupe, QWidget *AParent) : QFrame(AParent), FGroupe(AGroupe) {}

protected:
    void paintEvent(QPaintEvent *e) override {
        TLayoutLookAndFeel *look = FGroupe->LookAndFeel();
        if (!look) {
            QFrame::paintEvent(e);
            return;
        }
        QPainter p(this);
        if (look->Color().isValid())
            p.fillRect(rect(), look->Color());
        if (FGroupe->ShowBorder() && look->BorderColor().isValid()) {
            p.setPen(look->BorderColor());
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        } else if (FGroupe->ShowBorder())
            QFrame::paintEvent(e);
    }

private:
    TLayoutGroup *FGroupe;
};

enum TElementKind : qint8 { ekGroup = 0, ekItem = 1, ekSplitter = 2 };

// The layout of a wrapping group: children side by side, each its own width, going to a new line
// when the line is full; on each line the children aligned to the client share the room left.
class TLayoutFlux final : public QLayout {
public:
    explicit TLayoutFlux(QWidget *parent = nullptr) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~TLayoutFlux() override {
        while (QLayoutItem *i = takeAt(0))
            delete i;
    }
    void AjouterLargeur(QWidget *w, int largeur, bool client) {
        addChildWidget(w);
        FItems.append({new QWidgetItem(w), largeur, client, -1, 0});
        invalidate();
    }
    void addItem(QLayoutItem *item) override {
        FItems.append({item, 0, false, -1, 0});
        FLargeurCache = -1;
    }
    int count() const override { return int(FItems.size()); }
    QLayoutItem *itemAt(int i) const override {
        return i >= 0 && i < FItems.size() ? FItems[i].Item : nullptr;
    }
    QLayoutItem *takeAt(int i) override {
        if (i < 0 || i >= FItems.size())
            return nullptr;
        FLargeurCache = -1;
        return FItems.takeAt(i).Item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Asked many times a pass by the layouts above, with few widths: kept until the next change.
    int heightForWidth(int w) const override {
        if (w != FLargeurCache) {
            FHauteurCache = Disposer(QRect(0, 0, w, 0), false);
            FLargeurCache = w;
        }
        return FHauteurCache;
    }
    void invalidate() override {
        FLargeurCache = -1;
        for (const TItemFlux &i : FItems)
            i.LargeurCache = -1;
        QLayout::invalidate();
    }
    // Heights are asked at the width the row has (or would have): children whose height follows
    // their width keep one width in their caches, and the text of their captions is laid out once.
    QSize minimumSize() const override {
        int w = 0;
        for (const TItemFlux &i : FItems)
            if (!i.Item->isEmpty())
                w = std::max(w, i.Item->minimumSize().width());
        const QMargins m = contentsMargins();
        w += m.left() + m.right();
        return {w, heightForWidth(std::max(w, LargeurCourante()))};
    }
    QSize sizeHint() const override {
        int w = 0;
        for (const TItemFlux &i : FItems)
            if (!i.Item->isEmpty())
                w += LargeurVoulue(i) + spacing();
        w = std::max(0, w - spacing());
        return {w, heightForWidth(LargeurCourante() > 0 ? LargeurCourante() : w)};
    }
    void setGeometry(const QRect &r) override {
        QLayout::setGeometry(r);
        Disposer(r, true);
    }

private:
    int LargeurCourante() const { return geometry().isValid() ? geometry().width() : 0; }
    struct TItemFlux {
        QLayoutItem *Item;
        int Largeur;
        bool Client;
        mutable int LargeurCache = -1;
        mutable int HauteurCache = 0;
    };
    // A width given is taken as it stands: asking a child its minimum lays out all its text.
    static int LargeurVoulue(const TItemFlux &i) {
        if (i.Largeur > 0)
            return i.Largeur;
        return std::max(i.Item->sizeHint().width(), i.Item->minimumSize().width());
    }
    // The child's height at a width, kept until the next change of the layout.
    int HauteurPour(const TItemFlux &i, int w) const {
        if (i.LargeurCache == w)
            return i.HauteurCache;
        const int h = i.Item->hasHeightForWidth()
                          ? i.Item->heightForWidth(w)
                          : std::max(i.Item->sizeHint().height(), i.Item->minimumSize().height());
        i.LargeurCache = w;
        i.HauteurCache = h;
        return h;
    }
    // Places the children in r (when APlacer) and answers the height they take.
    int Disposer(const QRect &r, bool APlacer) const {
        const QRect zone = r.marginsRemoved(contentsMargins());
        const int largeur = std::max(1, zone.width());
        const int esp = std::max(0, spacing());
        int y = zone.y();
        QList<const TItemFlux *> ligne;
        QList<int> largeurs;
        auto fermer = [&] {
            if (ligne.isEmpty())
                return;
            int prise = esp * int(ligne.size() - 1), clients = 0, poidsClients = 0;
            for (int k = 0; k < ligne.size(); ++k) {
                prise += largeurs[k];
                if (ligne[k]->Client) {
                    ++clients;
                    poidsClients += largeurs[k];
                }
            }
            int reste = std::max(0, largeur - prise);
            if (clients > 0 && reste > 0 && poidsClients > 0) {
                int donne = 0, vus = 0;
                for (int k = 0; k < ligne.size(); ++k)
                    if (ligne[k]->Client) {
                        // the last client takes the rounding so that the line ends at the edge
                        const int part = ++vus == clients ? reste - donne
                                                          : int(qint64(reste) * largeurs[k] / poidsClients);
                        largeurs[k] += part;
                        donne += part;
                    }
            }
            int hauteur = 0;
            for (int k = 0; k < ligne.size(); ++k)
                hauteur = std::max(hauteur, HauteurPour(*ligne[k], largeurs[k]));
            if (APlacer) {
                int x = zone.x();
                for (int k = 0; k < ligne.size(); ++k) {
                    ligne[k]->Item->setGeometry(QRect(x, y, largeurs[k], hauteur));
                    x += largeurs[k] + esp;
                }
            }
            y += hauteur + esp;
            ligne.clear();
            largeurs.clear();
        };
        int utilisee = 0;
        for (const TItemFlux &i : FItems) {
            if (i.Item->isEmpty())
                continue;
            const int w = std::min(LargeurVoulue(i), largeur);
            if (!ligne.isEmpty() && utilisee + esp + w > largeur) {
                fermer();
                utilisee = 0;
            }
            utilisee += (ligne.isEmpty() ? 0 : esp) + w;
            ligne.append(&i);
            largeurs.append(w);
        }
        fermer();
        const int h = y > zone.y() ? y - esp - zone.y() : 0;
        const QMargins m = contentsMargins();
        return h + m.top() + m.bottom();
    }

    QList<TItemFlux> FItems;
    mutable int FLargeurCache = -1;
    mutable int FHauteurCache = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TLayoutElement

TLayoutElement::TLayoutElement(TLayoutControl *container, TLayoutGroup *parent, const QString &name)
    : QObject(parent ? static_cast<QObject *>(parent) : static_cast<QObject *>(container)),
      FContainer(container), FParent(parent) {
    if (!name.isEmpty() && container->FindElement(name))
        throw Exception(QStringLiteral("Erreur interne : élément de disposition en double « %1 »").arg(name));
    setObjectName(name);
    container->Register(this);
}

TLayoutElement::~TLayoutElement() {
    FContainer->Unregister(this);
    if (FParent)
        FParent->Detach(this);
    delete FWidget.data();
}

int TLayoutElement::Index() const {
    return FParent ? int(FParent->FChildren.indexOf(const_cast<TLayoutElement *>(this))) : -1;
}

void TLayoutElement::SetWidget(QWidget *w) {
    FWidget = w;
}

void TLayoutElement::ParentChanged() {
    UpdateLook();
    if (FParent)
        FParent->Rebuild();
}

void TLayoutElement::SetCaption(const QString &v) {
    if (FCaption == v)
        return;
    FCaption = v;
    // the element shows its own caption; only a tab bar shows it on the parent's side
    UpdateLook();
    if (FParent && FParent->FTabs)
        FParent->Rebuild();
}

void TLayoutElement::SetShowCaption(bool v) {
    if (FShowCaption == v)
        return;
    FShowCaption = v;
    UpdateLook();
}

void TLayoutElement::SetVisible(bool v) {
    if (FVisible == v)
        return;
    FVisible = v;
    if (FParent) {
        if (!FParent->ShowInPlace(this))
            FParent->Rebuild();
    } else if (FWidget)
        FWidget->setVisible(v);
}

void TLayoutElement::SetEnabled(bool v) {
    if (FEnabled == v)
        return;
    FEnabled = v;
    if (FWidget)
        FWidget->setEnabled(v);
    if (FParent && FParent->FTabs)
        FParent->Rebuild();
}

void TLayoutElement::SetHint(const QString &v) {
    FHint = v;
    if (FWidget)
        FWidget->setToolTip(v);
}

void TLayoutElement::SetAlignHorz(TLayoutAlignHorz v) {
    if (FAlignHorz == v)
        return;
    FAlignHorz = v;
    ParentChanged();
}

void TLayoutElement::SetAlignVert(TLayoutAlignVert v) {
    if (FAlignVert == v)
        return;
    FAlignVert = v;
    ParentChanged();
}

void TLayoutElement::SetSize(int v) {
    v = std::max(0, v);
    if (FSize == v)
        return;
    FSize = v;
    if (FParent)
        FParent->Rebuild();
}

bool TLayoutElement::ActuallyVisible() const {
    if (!FVisible)
        return false;
    if (!FParent)
        return true;
    if (FParent->FButtonsVisible && !FParent->FExpanded)
        return false;
    return FParent->ActuallyVisible();
}

// ---------------------------------------------------------------------------------------------
// TLayoutItem

TLayoutItem::TLayoutItem(TLayoutControl *container, TLayoutGroup *parent, const QString &name)
    : TLayoutElement(container, parent, name) {
    auto *w = new QWidget(parent->Body());
    w->setObjectName(name.isEmpty() ? QString() : name + QStringLiteral("_item"));
    FBox = new QBoxLayout(QBoxLayout::LeftToRight, w);
    FBox->setContentsMargins(0, 0, 0, 0);
    FBox->setSpacing(4);
    FLabel = new TLibelleLayout(w);
    FBox->addWidget(FLabel);
    SetWidget(w);
    UpdateLook();
}

void TLayoutItem::SetControl(QWidget *control) {
    if (FControl == control)
        return;
    if (FControl) {
        FBox->removeWidget(FControl);
        FControl->setParent(nullptr);
    }
    FControl = control;
    if (control) {
        control->setParent(Widget());
        FBox->addWidget(control, 1);
        MontrerWidget(control, true);
        FLabel->setBuddy(control);
    }
}

void TLayoutItem::UpdateLook() {
    FLabel->setText(Caption());
    MontrerWidget(FLabel, ShowCaption() && !Caption().isEmpty());
}

void TLayoutItem::SetLookAndFeel(TLayoutLookAndFeel *ALook) {
    if (FLook == ALook)
        return;
    QObject::disconnect(FLookConnection);
    FLook = ALook;
    if (ALook)
        FLookConnection =
            QObject::connect(ALook, &TLayoutLookAndFeel::Changed, this, [this] { ApplyLook(); });
    ApplyLook();
}

void TLayoutItem::ApplyLook() {
    // Back to the control's colour and font first, so that a look only changes what it sets.
    FLabel->setPalette(QPalette());
    FLabel->setFont(QFont());
    if (!FLook)
        return;
    if (FLook->CaptionColor().isValid()) {
        QPalette p = FLabel->palette();
        p.setColor(QPalette::WindowText, FLook->CaptionColor());
        FLabel->setPalette(p);
    }
    if (!FLook->UseDefaultFont())
        FLabel->setFont(FLook->CaptionFont());
}

void TLayoutItem::SetWordWrap(bool v) {
    FLabel->setWordWrap(v);
    // a wrapped caption takes the item's width rather than its own text's
    FLabel->setSizePolicy(v ? QSizePolicy::Preferred : QSizePolicy::Maximum, QSizePolicy::Preferred);
    FBox->setStretchFactor(FLabel, v && !FControl ? 1 : 0);
    // a one-line caption that is the item's whole content starts at the left, as a text line
    // does; a wrapped one takes the item's width
    FBox->setAlignment(FLabel, v ? Qt::Alignment() : Qt::AlignLeft | Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------------------------
// TLayoutLookAndFeel

void TLayoutLookAndFeel::SetCaptionColor(const QColor &v) {
    if (FCaptionColor == v)
        return;
    FCaptionColor = v;
    Q_EMIT Changed();
}

void TLayoutLookAndFeel::SetCaptionFont(const QFont &v) {
    FCaptionFont = v;
    FUseDefaultFont = false;
    Q_EMIT Changed();
}

void TLayoutLookAndFeel::SetColor(const QColor &v) {
    if (FColor == v)
        return;
    FColor = v;
    Q_EMIT Changed();
}

void TLayoutLookAndFeel::SetBorderColor(const QColor &v) {
    if (FBorderColor == v)
        return;
    FBorderColor = v;
    Q_EMIT Changed();
}

void TLayoutLookAndFeel::SetPadding(int v) {
    if (FPadding == v)
        return;
    FPadding = v;
    Q_EMIT Changed();
}

void TLayoutLookAndFeel::SetItemSpacing(int v) {
    if (FItemSpacing == v)
        return;
    FItemSpacing = v;
    Q_EMIT Changed();
}

// ---------------------------------------------------------------------------------------------
// TLayoutEmptySpaceItem

TLayoutEmptySpaceItem::TLayoutEmptySpaceItem(TLayoutControl *container, TLayoutGroup *parent,
                                             const QString &name)
    : TLayoutElement(container, parent, name) {
    auto *w = new QWidget(parent->Body());
    w->setObjectName(name.isEmpty() ? QString() : name + QStringLiteral("_item"));
    SetWidget(w);
}

// ---------------------------------------------------------------------------------------------
// TLayoutSplitterItem

TLayoutSplitterItem::TLayoutSplitterItem(TLayoutControl *container, TLayoutGroup *parent, const QString &name)
    : TLayoutElement(container, parent, name) {
    auto *h = new TSplitterHandle(this, parent->Body());
    h->SetVertical(parent->Direction() != ldHorizontal);
    SetWidget(h);
}

TLayoutElement *TLayoutSplitterItem::Target() const {
    TLayoutGroup *g = Parent();
    if (FResizesNext) {
        for (int i = Index() + 1; i < g->Count(); ++i)
            if (g->Child(i)->Visible())
                return g->Child(i);
        return nullptr;
    }
    for (int i = Index() - 1; i >= 0; --i)
        if (g->Child(i)->Visible())
            return g->Child(i);
    return nullptr;
}

void TLayoutSplitterItem::DragBy(int ADelta) {
    TLayoutElement *t = Target();
    if (!t)
        return;
    const bool vertical = Parent()->Direction() != ldHorizontal;
    int current = t->Size();
    if (current <= 0 && t->Widget())
        current = vertical ? t->Widget()->height() : t->Widget()->width();
    t->SetSize(std::max(10, current + (FResizesNext ? -ADelta : ADelta)));
}

// ---------------------------------------------------------------------------------------------
// TLayoutGroup

TLayoutGroup::TLayoutGroup(TLayoutControl *container, TLayoutGroup *parent, const QString &name)
    : TLayoutElement(container, parent, name) {
    FEstGroupe = true;
    FFrame = new TCadreGroupe(this, parent ? parent->Body() : static_cast<QWidget *>(container));
    auto *outer = new QVBoxLayout(FFrame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    FBody = new QWidget(FFrame);
    auto *bl = new QVBoxLayout(FBody);
    bl->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(FBody, 1);
    FFrame->installEventFilter(container);
    FBody->installEventFilter(container);
    SetWidget(FFrame);
    Rebuild();
    UpdateLook();
}

void TLayoutGroup::SetDirection(TLayoutDirection v) {
    if (FDirection == v)
        return;
    FDirection = v;
    for (TLayoutElement *c : FChildren)
        if (auto *h = dynamic_cast<TSplitterHandle *>(c->Widget()))
            h->SetVertical(v != ldHorizontal);
    Rebuild();
    for (TLayoutElement *c : FChildren)
        c->UpdateLook(); // tab pages show no header of their own
}

void TLayoutGroup::SetWrap(bool v) {
    if (FWrap == v)
        return;
    FWrap = v;
    Rebuild();
}

void TLayoutGroup::SetShowBorder(bool v) {
    if (FShowBorder == v)
        return;
    FShowBorder = v;
    UpdateLook();
}

TLayoutItem *TLayoutGroup::AddItem(const QString &AName, QWidget *AControl, const QString &ACaption,
                                   int AIndex) {
    auto *item = new TLayoutItem(Container(), this, AName);
    item->FCaption = ACaption;
    item->UpdateLook();
    item->SetControl(AControl);
    Attach(item, AIndex);
    return item;
}

TLayoutGroup *TLayoutGroup::AddLigne(const QString &AName, int AIndex) {
    TLayoutGroup *g = AddGroup(AName, QString(), AIndex);
    g->SetShowCaption(false);
    g->SetShowBorder(false);
    g->SetDirection(ldHorizontal);
    return g;
}

TLayoutGroup *TLayoutGroup::AddGroup(const QString &AName, const QString &ACaption, int AIndex) {
    auto *g = new TLayoutGroup(Container(), this, AName);
    g->FCaption = ACaption;
    g->UpdateLook();
    Attach(g, AIndex);
    return g;
}

TLayoutSplitterItem *TLayoutGroup::AddSplitter(const QString &AName, int AIndex) {
    auto *s = new TLayoutSplitterItem(Container(), this, AName);
    Attach(s, AIndex);
    return s;
}

TLayoutEmptySpaceItem *TLayoutGroup::AddEmptySpace(const QString &AName, int AIndex) {
    auto *e = new TLayoutEmptySpaceItem(Container(), this, AName);
    Attach(e, AIndex);
    return e;
}

void TLayoutGroup::SetLookAndFeel(TLayoutLookAndFeel *ALook) {
    if (FLook == ALook)
        return;
    QObject::disconnect(FLookConnection);
    FLook = ALook;
    if (ALook)
        FLookConnection = QObject::connect(ALook, &TLayoutLookAndFeel::Changed, this, [this] {
            UpdateLook();
            Rebuild();
        });
    UpdateLook();
    Rebuild();
}

void TLayoutGroup::MoveTo(TLayoutElement *AChild, TLayoutGroup *ATarget, int AIndex) {
    if (!AChild || AChild->FParent != this || !ATarget)
        return;
    for (TLayoutGroup *g = ATarget; g; g = g->Parent())
        if (g == AChild)
            throw Exception(QStringLiteral("Erreur interne : un groupe ne peut pas être placé en lui-même"));
    Detach(AChild);
    AChild->FParent = ATarget;
    AChild->setParent(ATarget);
    if (AChild->Widget())
        AChild->Widget()->setParent(ATarget->Body());
    ATarget->Attach(AChild, AIndex);
    Rebuild();
}

void TLayoutGroup::Attach(TLayoutElement *child, int index) {
    if (index < 0 || index > FChildren.size())
        FChildren.append(child);
    else
        FChildren.insert(index, child);
    if (child->Widget()) {
        child->Widget()->setEnabled(child->Enabled());
        child->Widget()->setToolTip(child->Hint());
    }
    Rebuild();
}

void TLayoutGroup::Detach(TLayoutElement *child) {
    FChildren.removeAll(child);
    if (!FRebuilding && Container()->FRoot)
        Rebuild();
}

void TLayoutGroup::Rebuild() {
    if (FRebuilding)
        return;
    FRebuilding = true;
    auto *bodyLayout = static_cast<QVBoxLayout *>(FBody->layout());
    auto dropFlow = [this] {
        if (FFlow) {
            while (QLayoutItem *i = FFlow->takeAt(0))
                delete i;
            delete FFlow;
            FFlow = nullptr;
        }
    };
    if (FDirection == ldTabbed) {
        dropFlow();
        if (FBox) {
            while (FBox->count())
                delete FBox->takeAt(0);
            delete FBox;
            FBox = nullptr;
        }
        if (!FTabs) {
            FTabs = new QTabWidget(FBody);
            bodyLayout->addWidget(FTabs);
            QObject::connect(FTabs, &QTabWidget::currentChanged, this, [this](int t) { TabBarChanged(t); });
        }
        while (FTabs->count())
            FTabs->removeTab(0);
        int visibleIndex = 0, current = -1, firstVisible = -1;
        for (int i = 0; i < FChildren.size(); ++i) {
            TLayoutElement *c = FChildren[i];
            if (!c->Widget())
                continue;
            FTabs->addTab(c->Widget(), c->Caption());
            FTabs->setTabVisible(i, c->Visible());
            FTabs->setTabEnabled(i, c->Enabled());
            FTabs->setTabToolTip(i, c->Hint());
            if (c->Visible()) {
                if (firstVisible < 0)
                    firstVisible = i;
                if (visibleIndex == FItemIndex)
                    current = i;
                ++visibleIndex;
            }
        }
        if (current < 0 && firstVisible >= 0) {
            current = firstVisible;
            FItemIndex = 0;
        }
        if (current >= 0)
            FTabs->setCurrentIndex(current);
    } else {
        if (FTabs) {
            for (TLayoutElement *c : FChildren)
                if (c->Widget())
                    c->Widget()->setParent(FBody);
            delete FTabs;
            FTabs = nullptr;
        }
    }
    if (FDirection == ldHorizontal && FWrap) {
        if (FBox) {
            while (FBox->count())
                delete FBox->takeAt(0);
            delete FBox;
            FBox = nullptr;
        }
        auto *flow = static_cast<TLayoutFlux *>(FFlow);
        if (!flow) {
            flow = new TLayoutFlux;
            flow->setSpacing(2);
            bodyLayout->addLayout(flow, 1);
            FFlow = flow;
        }
        while (QLayoutItem *i = flow->takeAt(0))
            delete i;
        for (TLayoutElement *c : FChildren) {
            QWidget *w = c->Widget();
            if (!w)
                continue;
            w->setMinimumWidth(0);
            w->setMaximumWidth(QWIDGETSIZE_MAX);
            flow->AjouterLargeur(w, c->Size(), c->AlignHorz() == ahClient);
            MontrerWidget(w, c->Visible());
        }
        flow->invalidate();
    } else if (FDirection != ldTabbed) {
        dropFlow();
        const bool vertical = FDirection == ldVertical;
        if (!FBox) {
            FBox = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            bodyLayout->addLayout(FBox, 1);
        }
        FBox->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        FBox->setSpacing(FLook && FLook->ItemSpacing() >= 0 ? FLook->ItemSpacing() : 2);
        while (FBox->count())
            delete FBox->takeAt(0);
        // Children aligned to the far end go after a stretch, unless a child fills the space.
        bool hasClient = false;
        for (TLayoutElement *c : FChildren)
            if (c->Visible() && (vertical ? c->AlignVert() == avClient : c->AlignHorz() == ahClient))
                hasClient = true;
        bool stretched = hasClient;
        for (TLayoutElement *c : FChildren) {
            QWidget *w = c->Widget();
            if (!w)
                continue;
            const bool atEnd = vertical ? c->AlignVert() == avBottom : c->AlignHorz() == ahRight;
            if (atEnd && !stretched) {
                FBox->addStretch(1);
                stretched = true;
            }
            const bool client = vertical ? c->AlignVert() == avClient : c->AlignHorz() == ahClient;
            Qt::Alignment cross;
            if (vertical) {
                if (c->AlignHorz() == ahLeft)
                    cross = Qt::AlignLeft;
                else if (c->AlignHorz() == ahCenter)
                    cross = Qt::AlignHCenter;
                else if (c->AlignHorz() == ahRight)
                    cross = Qt::AlignRight;
            } else {
                if (c->AlignVert() == avTop)
                    cross = Qt::AlignTop;
                else if (c->AlignVert() == avCenter)
                    cross = Qt::AlignVCenter;
                else if (c->AlignVert() == avBottom)
                    cross = Qt::AlignBottom;
            }
            const int size = c->Size();
            if (size > 0) {
                if (vertical)
                    w->setFixedHeight(size);
                else
                    w->setFixedWidth(size);
            } else if (!dynamic_cast<TSplitterHandle *>(w)) {
                if (vertical) {
                    w->setMinimumHeight(0);
                    w->setMaximumHeight(QWIDGETSIZE_MAX);
                } else {
                    w->setMinimumWidth(0);
                    w->setMaximumWidth(QWIDGETSIZE_MAX);
                }
            }
            FBox->addWidget(w, client && size <= 0 ? 1 : 0, cross);
            MontrerWidget(w, c->Visible());
        }
        if (!stretched)
            FBox->addStretch(1);
    }
    FRebuilding = false;
}

bool TLayoutGroup::ShowInPlace(TLayoutElement *child) {
    QWidget *w = child->Widget();
    if (FRebuilding || FTabs || FDirection == ldTabbed || !w)
        return false;
    if (FFlow) {
        if (FFlow->indexOf(w) < 0)
            return false;
        FContainer->MontrerElement(w, child->Visible());
        FFlow->invalidate();
        return true;
    }
    if (!FBox || FBox->indexOf(w) < 0)
        return false;
    // a child filling the space decides whether a stretch is put in
    const bool vertical = FDirection == ldVertical;
    if (vertical ? child->AlignVert() == avClient : child->AlignHorz() == ahClient)
        return false;
    FContainer->MontrerElement(w, child->Visible());
    return true;
}

void TLayoutGroup::TabBarChanged(int tab) {
    if (FRebuilding || tab < 0)
        return;
    int visibleIndex = 0;
    for (int i = 0; i < tab && i < FChildren.size(); ++i)
        if (FChildren[i]->Visible())
            ++visibleIndex;
    if (visibleIndex == FItemIndex)
        return;
    FItemIndex = visibleIndex;
    if (OnTabChanged)
        OnTabChanged(this);
}

void TLayoutGroup::SetItemIndex(int v) {
    if (v < 0 || v == FItemIndex)
        return;
    FItemIndex = v;
    if (FTabs)
        Rebuild();
    if (OnTabChanged)
        OnTabChanged(this);
}

void TLayoutGroup::SetButtonsVisible(bool v) {
    if (FButtonsVisible == v)
        return;
    FButtonsVisible = v;
    UpdateLook();
}

void TLayoutGroup::SetExpanded(bool v) {
    if (FExpanded == v)
        return;
    FExpanded = v;
    UpdateLook();
    if (OnExpandedChanged)
        OnExpandedChanged(this);
}

// Most groups show neither a caption nor buttons: their header is made the first time it shows.
void TLayoutGroup::ConstruireEntete() {
    FHeader = new QWidget(FFrame);
    auto *hb = new QHBoxLayout(FHeader);
    hb->setContentsMargins(2, 0, 2, 0);
    FExpandButton = new QToolButton(FHeader);
    FExpandButton->setAutoRaise(true);
    FExpandButton->setObjectName(QStringLiteral("expand"));
    QObject::connect(FExpandButton, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
    FTitle = new QLabel(FHeader);
    hb->addWidget(FExpandButton);
    hb->addWidget(FTitle, 1);
    static_cast<QBoxLayout *>(FFrame->layout())->insertWidget(0, FHeader);
}

void TLayoutGroup::UpdateLook() {
    const bool tabPage = Parent() && Parent()->Direction() == ldTabbed;
    // a look's own border is painted by the frame
    const bool bordure = FShowBorder && !tabPage;
    FFrame->setFrameShape(bordure && !(FLook && FLook->BorderColor().isValid()) ? QFrame::StyledPanel
                                                                                : QFrame::NoFrame);
    if (FLook && FLook->Padding() >= 0) {
        const int p = FLook->Padding();
        FBody->layout()->setContentsMargins(p, p, p, p);
    } else {
        const int m = bordure ? 4 : 0;
        FBody->layout()->setContentsMargins(m, bordure ? 2 : 0, m, m);
    }
    FFrame->update();
    const bool showTitle = ShowCaption() && !Caption().isEmpty() && !tabPage;
    if (!FHeader && !showTitle && !FButtonsVisible) {
        MontrerWidget(FBody, true);
        return;
    }
    if (!FHeader)
        ConstruireEntete();
    FTitle->setPalette(QPalette());
    QFont titre;
    if (FLook && !FLook->UseDefaultFont())
        titre = FLook->CaptionFont();
    titre.setBold(true);
    FTitle->setFont(titre);
    if (FLook && FLook->CaptionColor().isValid()) {
        QPalette p = FTitle->palette();
        p.setColor(QPalette::WindowText, FLook->CaptionColor());
        FTitle->setPalette(p);
    }
    FTitle->setText(Caption());
    MontrerWidget(FTitle, showTitle);
    MontrerWidget(FExpandButton, FButtonsVisible);
    FExpandButton->setArrowType(FExpanded ? Qt::DownArrow : Qt::RightArrow);
    MontrerWidget(FHeader, showTitle || FButtonsVisible);
    MontrerWidget(FBody, FExpanded || !FButtonsVisible);
}

// ---------------------------------------------------------------------------------------------
// TLayoutControl

TLayoutControl::TLayoutControl(QWidget *parent, const QString &AName, const QString &ARootName)
    : QWidget(parent) {
    setObjectName(AName);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    installEventFilter(this);
    FRoot = new TLayoutGroup(this, nullptr, ARootName);
    FRoot->FShowBorder = false;
    FRoot->FShowCaption = false;
    FRoot->UpdateLook();
    l->addWidget(FRoot->Widget());
}

TLayoutControl::~TLayoutControl() {
    TLayoutGroup *root = FRoot;
    FRoot = nullptr;
    delete root;
}

TLayoutGroup::~TLayoutGroup() {
    FRebuilding = true;
    while (!FChildren.isEmpty())
        delete FChildren.takeLast();
}

void TLayoutControl::Register(TLayoutElement *e) {
    FElements.append(e);
}
void TLayoutControl::Unregister(TLayoutElement *e) {
    FElements.removeAll(e);
}

void TLayoutControl::ForEach(const std::function<void(TLayoutElement *)> &f) const {
    std::function<void(TLayoutElement *)> walk = [&](TLayoutElement *e) {
        f(e);
        if (auto *g = dynamic_cast<TLayoutGroup *>(e))
            for (TLayoutElement *c : g->FChildren)
                walk(c);
    };
    if (FRoot)
        walk(FRoot);
}

TLayoutElement *TLayoutControl::FindElement(const QString &AName) const {
    if (AName.isEmpty())
        return nullptr;
    for (TLayoutElement *e : FElements)
        if (e->objectName().compare(AName, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

TLayoutGroup *TLayoutControl::FindGroup(const QString &AName) const {
    return dynamic_cast<TLayoutGroup *>(FindElement(AName));
}

TLayoutItem *TLayoutControl::FindItem(const QString &AName) const {
    return dynamic_cast<TLayoutItem *>(FindElement(AName));
}

TLayoutItem *TLayoutControl::ItemOf(const QWidget *AControl) const {
    if (!AControl)
        return nullptr;
    for (TLayoutElement *e : FElements)
        if (auto *i = dynamic_cast<TLayoutItem *>(e); i && i->Control() == AControl)
            return i;
    return nullptr;
}

TLayoutElement *TLayoutControl::HitTest(const QPoint &APoint) const {
    if (!rect().contains(APoint))
        return nullptr;
    // from the widget under the point up to the first one that shows an element
    for (QWidget *w = childAt(APoint); w && w != this; w = w->parentWidget())
        for (TLayoutElement *e : FElements)
            if (e->Widget() == w)
                return e;
    return FRoot;
}

void TLayoutControl::SetScaleFactor(int ANumerator, int ADenominator) {
    if (ANumerator <= 0 || ADenominator <= 0)
        return;
    FScaleNumerator = ANumerator;
    FScaleDenominator = ADenominator;
}

// Showing a widget lays out at once every layout above it up to the window; within an update the
// layouts of the groups and of the control wait for the end, so that the control is laid out once
// however many elements were shown.
QList<QLayout *> TLayoutControl::LayoutsExterieurs() const {
    QList<QLayout *> r;
    if (layout())
        r << layout();
    for (TLayoutElement *e : FElements)
        if (e->FEstGroupe) {
            const auto *g = static_cast<const TLayoutGroup *>(e);
            for (const QWidget *w :
                 {static_cast<const QWidget *>(g->FFrame), static_cast<const QWidget *>(g->FBody)})
                if (w->layout())
                    r << w->layout();
        }
    return r;
}

// Showing a widget lays its own layout out at once, at the size it had while hidden; within an
// update that layout waits for the end too, when the widget has its new size.
void TLayoutControl::MontrerElement(QWidget *AWidget, bool AVisible) {
    QLayout *propre = AWidget->layout();
    if (!AVisible || FUpdateCount == 0 || !propre || !propre->isEnabled()) {
        MontrerWidget(AWidget, AVisible);
        return;
    }
    propre->setEnabled(false);
    AWidget->setVisible(true);
    propre->setEnabled(true);
    if (!FAReprendre.contains(AWidget))
        FAReprendre << AWidget;
}

void TLayoutControl::BeginUpdate() {
    // Painting needs no suspending: Qt paints what changed once the events of the moment are
    // done. Turning updates off and on again visited and repainted every widget of the control at
    // each bracket (a dashboard brackets each result it shows).
    if (FUpdateCount++ == 0) {
        for (QLayout *l : LayoutsExterieurs())
            l->setEnabled(false);
    }
}

void TLayoutControl::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0) {
        // the layouts of now: groups freed meanwhile are gone, those made were never suspended
        // Laid out when the events of the moment are done: only what changed meanwhile is dirty
        // and is laid out again (the others answer at once).
        for (QLayout *l : LayoutsExterieurs())
            l->setEnabled(true);
        // What Qt asked of a layout while it was suspended is asked again; the requests still
        // waiting in the queue are answered by the layouts now enabled. Posting a request to
        // every layout at each bracket instead made Qt's queue look for the same request once
        // per layout and bracket, a dashboard bracketing each result it shows.
        const QList<QPointer<QWidget>> reprendre = std::exchange(FAReprendre, {});
        for (const QPointer<QWidget> &w : reprendre)
            if (w && w->layout()) {
                w->layout()->invalidate(); // a size it missed is taken again
                QCoreApplication::postEvent(w, new QEvent(QEvent::LayoutRequest));
            }
    }
}

// Within an update, notes the widgets whose suspended layout let pass what would have laid it
// out: its request, a new size, or being shown.
bool TLayoutControl::eventFilter(QObject *AObjet, QEvent *AEvent) {
    if (FUpdateCount > 0 && (AEvent->type() == QEvent::LayoutRequest || AEvent->type() == QEvent::Resize ||
                             AEvent->type() == QEvent::Show))
        if (auto *w = qobject_cast<QWidget *>(AObjet);
            w && w->layout() && !w->layout()->isEnabled() && !FAReprendre.contains(w))
            FAReprendre << w;
    return QWidget::eventFilter(AObjet, AEvent);
}

QStringList TLayoutControl::ChildControlNames() const {
    QStringList out;
    ForEach([&](TLayoutElement *e) {
        if (auto *i = dynamic_cast<TLayoutItem *>(e); i && i->Control())
            out << i->Control()->objectName();
    });
    return out;
}

QByteArray TLayoutControl::SaveLayoutToStream() const {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    QList<TLayoutElement *> named;
    ForEach([&](TLayoutElement *e) {
        if (!e->Name().isEmpty())
            named << e;
    });
    out << LayoutMagic << LayoutVersion << qint32(named.size());
    for (TLayoutElement *e : named) {
        auto *g = dynamic_cast<TLayoutGroup *>(e);
        const qint8 kind = g ? ekGroup : dynamic_cast<TLayoutSplitterItem *>(e) ? ekSplitter : ekItem;
        out << e->Name() << kind << bool(g ? g->Expanded() : true) << qint32(g ? g->ItemIndex() : 0)
            << qint32(e->Size());
    }
    return data;
}

void TLayoutControl::LoadLayoutFromStream(const QByteArray &AData) {
    QDataStream in(AData);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0, count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != LayoutMagic || version != LayoutVersion || count < 0)
        return;
    BeginUpdate();
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        qint8 kind = 0;
        bool expanded = true;
        qint32 itemIndex = 0, size = 0;
        in >> name >> kind >> expanded >> itemIndex >> size;
        if (in.status() != QDataStream::Ok)
            break;
        TLayoutElement *e = FindElement(name);
        if (!e)
            continue;
        auto *g = dynamic_cast<TLayoutGroup *>(e);
        if ((kind == ekGroup) != bool(g))
            continue;
        if (g && g->ButtonsVisible())
            g->SetExpanded(expanded);
        if (g && g->Direction() == ldTabbed)
            g->SetItemIndex(itemIndex);
        e->SetSize(size);
    }
    EndUpdate();
}
