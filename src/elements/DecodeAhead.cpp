/*
 * Collects a decoding job for each picture element of a page and runs the jobs one after another
 * from zero-delay timers. PicturesOf builds the list; DecodeNext takes a job off its end and
 * schedules itself again until the list is empty or the page is gone. The passes share one list,
 * kept alive by the pending timer call.
 */
#include "elements/DecodeAhead.h"

#include "elements/CDibWnd.h"
#include "elements/CHoverButton.h"
#include "elements/PimToggleButton.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace elements {

namespace {

using Decode = std::function<void()>;

std::vector<Decode> PicturesOf(QWidget& page)
{
    std::vector<Decode> decodes;
    auto pair = [&decodes](QWidget* button, const BitmapPair& bitmaps) {
        QPointer<QWidget> guarded(button);
        decodes.push_back([guarded, &bitmaps] {
            if (guarded) {
                (void)bitmaps.Image(false);
                (void)bitmaps.Image(true);
            }
        });
    };
    // The element classes have no meta-objects of their own: only a dynamic cast tells them.
    for (QWidget* child : page.findChildren<QWidget*>()) {
        if (auto* picture = dynamic_cast<CDibWnd*>(child)) {
            QPointer<QWidget> guarded(child);
            // The raw pointer is used only while the guard is set, since the widget may be deleted
            // between the building of the list and this job's turn.
            decodes.push_back([guarded, picture] {
                if (guarded)
                    (void)picture->Dib().Image();
            });
        } else if (auto* hover = dynamic_cast<CHoverButton*>(child)) {
            pair(child, hover->Bitmaps());
        } else if (auto* toggle = dynamic_cast<PimToggleButton*>(child)) {
            pair(child, toggle->Bitmaps());
        }
    }
    return decodes;
}

// One picture per pass of the event loop: a click waits for one decode at most.
void DecodeNext(const std::shared_ptr<std::vector<Decode>>& decodes, QPointer<QWidget> page)
{
    if (!page || decodes->empty())
        return;
    // The page is the timer's context, so its deletion cancels the pending call. Each pass only
    // schedules the next one, so the recursion does not deepen the stack.
    QTimer::singleShot(0, page, [decodes, page] {
        if (decodes->empty())
            return;
        Decode decode = std::move(decodes->back());
        decodes->pop_back();
        decode();
        DecodeNext(decodes, page);
    });
}

} // namespace

void DecodeAhead(QWidget* page)
{
    if (!page)
        return;
    auto decodes = std::make_shared<std::vector<Decode>>(PicturesOf(*page));
    DecodeNext(decodes, QPointer<QWidget>(page));
}

} // namespace elements
