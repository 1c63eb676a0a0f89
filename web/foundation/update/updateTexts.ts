/** The texts of the update gate, exactly as the application shows them. */
export const UPDATE_TEXTS = {
  requiredTitle: 'Update required',
  requiredBody: (minRequired: string, current: string) =>
    `Version ${minRequired} or later is required to continue. You are on ${current}.`,
  requiredSteps: (latest: string) => [
    'Quit Kalvendrix fully (including system tray).',
    'Run the downloaded installer and finish setup.',
    `Open Settings — version should show v${latest}.`,
  ],
  downloadUpdate: 'Download update',
  availableTitle: 'Update available',
  availableBody: (latest: string, current: string, notes: string) =>
    `Kalvendrix ${latest} is available. You are on ${current}.${notes ? ` ${notes}` : ''}`,
  later: 'Later',
  updateNow: 'Update now',
  updating: 'Updating…',
  downloadOpened:
    'Download opened in your browser. Quit Kalvendrix completely, run the installer, then reopen and check Settings for the new version.',
  updateFailed: 'Update failed',
  autoUpdateUnavailable: 'Auto-update unavailable — opening installer download in your browser.',
  alreadyUpToDate: 'Already up to date',
  notInDesktopShell: 'Not running in desktop shell',
  versionBadgeTooltip: 'Installed app version',
} as const;
