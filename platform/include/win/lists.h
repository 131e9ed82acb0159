/* List boxes, combo boxes and directory lists: messages, notifications
 * and the DlgDir calls. */
#pragma once
