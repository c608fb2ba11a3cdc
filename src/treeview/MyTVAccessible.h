#pragma once
// Where the tree control's accessibility events go. They are made only while assistive
// technology listens (the accessibility layer is switched on) and go to
// QAccessible::updateAccessibility, which hands them to the platform's bridge; a test routes
// them to a recorder instead, since no bridge listens on a screenless platform.
class QAccessibleEvent;

using TAccessibleEventRoute = void (*)(QAccessibleEvent* event);

// Sets the route and returns the one before.
TAccessibleEventRoute SetTreeAccessibleEventRoute(TAccessibleEventRoute route);
