@echo off
rem Hearmap and its feed with one double-click. hearmap-feed.exe starts minimized in a window of
rem its own and appends the decodes that WSJT-X or JTDX sends to its UDP server port (WSJT-X:
rem Settings, Reporting, UDP Server: 127.0.0.1, port 2237) to the heard log that Hearmap.SET
rem names; then Hearmap starts. When Hearmap ends, the feed is ended too (every hearmap-feed.exe
rem running, so start no other one beside it).
rem
rem Other options for the feed (another port, a multicast group shared with other programs,
rem --follow of WSJT-X's ALL.TXT; hearmap-feed.exe --help lists them): change the line
rem "set HEARMAP_FEED_OPTIONS=" below, or set HEARMAP_FEED_OPTIONS in the environment.
setlocal
cd /d "%~dp0"
if not defined HEARMAP_FEED_OPTIONS set HEARMAP_FEED_OPTIONS=--udp 127.0.0.1:2237
title Hearmap
echo Hearmap runs with its feed (hearmap-feed.exe %HEARMAP_FEED_OPTIONS%).
echo This window closes when Hearmap ends.
start "Hearmap feed" /min hearmap-feed.exe %HEARMAP_FEED_OPTIONS%
start "" /wait hearmap.exe
taskkill /f /im hearmap-feed.exe >nul 2>&1
endlocal
