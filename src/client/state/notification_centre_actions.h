#pragma once
#include <QString>

#include <QCoroTask>

// Notification centre changes that the service hears about. Each changes the store
// first and then tells the service; a failed call is ignored and nothing rolls back.
namespace mirvane {

class NotificationStore;
class RestTransport;

// Initial load: the list, the tag counts and the unread total together; a failure
// leaves an empty (but loaded) centre.
QCoro::Task<void> loadNotificationCentre(NotificationStore &store, RestTransport &rest);
// An entry was opened: marks it read when it is unread.
QCoro::Task<void> markNotificationRead(NotificationStore &store, RestTransport &rest, QString notificationId);
QCoro::Task<void> markAllNotificationsRead(NotificationStore &store, RestTransport &rest);
// A text channel or a conversation was opened.
QCoro::Task<void> markChannelNotificationsRead(NotificationStore &store, RestTransport &rest, QString channelId);
QCoro::Task<void> markConversationNotificationsRead(NotificationStore &store, RestTransport &rest,
                                                    QString conversationId);

} // namespace mirvane
