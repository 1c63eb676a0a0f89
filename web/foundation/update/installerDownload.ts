import { getCloudOrigin } from '../api/cloudOrigin';

export const INSTALLER_DOWNLOAD_PATH = '/downloads/kalvendrix-setup.exe';

/** The installer on the cloud origin, naming the wanted version when one is known. */
export function installerDownloadUrl(version?: string): string {
  const base = `${getCloudOrigin()}${INSTALLER_DOWNLOAD_PATH}`;
  return version ? `${base}?v=${encodeURIComponent(version)}` : base;
}

/**
 * Opens the installer download in a new browser window, with neither opener nor referrer. Inside
 * the shell a new window goes to the desktop's browser.
 */
export function openDesktopInstallerDownload(version?: string): void {
  window.open(installerDownloadUrl(version), '_blank', 'noopener,noreferrer');
}
