/* Tasks: WinMain, Yield, WinExec and the task queries.
 *
 * Every program on the desktop runs as a task; one task runs at a time and
 * gives way only in GetMessage, PeekMessage, WaitMessage, Yield, modal
 * loops and a SendMessage to another task.
 */
#pragma once

/* The program's entry, called as its first task starts. Its result is the
 * program's exit code. */
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

/* Starts a program: one built on the platform as a new task of this
 * desktop, any other as a process of its own. Above 31 on success, else
 * 0 (out of memory), 2 (file not found), 3 (path not found), 5 (access
 * denied), 11 (not a program). */
UINT WinExec(LPCSTR lpszCmdLine, UINT fuCmdShow);

void Yield(void);
void DirectedYield(HTASK hTask);
HTASK GetCurrentTask(void);
int GetNumTasks(void);
BOOL IsTask(HTASK hTask);

/* Copies cbData bytes of another instance of the calling program from the
 * place that pData names in the caller's own data: the same variable in
 * that instance. Answers the bytes copied, 0 on failure. */
int GetInstanceData(HINSTANCE hInstance, BYTE *pData, int cbData);
