'use client';

export { BundledShellLink as ShopNavLink, type BundledShellLinkProps as ShopNavLinkProps } from '../shell/BundledShellLink';
