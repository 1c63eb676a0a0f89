import { THEME_INIT_SCRIPT, THEME_INIT_SCRIPT_ID } from '../ui/theme';

/**
 * The theme's class and colour scheme, set in the page head before the first paint. It is part of
 * the exported page, so the shell's content security policy carries its hash.
 */
export function ThemeInitScript() {
  return <script id={THEME_INIT_SCRIPT_ID} dangerouslySetInnerHTML={{ __html: THEME_INIT_SCRIPT }} />;
}
